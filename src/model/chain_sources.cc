#include "model/chain_sources.h"

#include <vector>

#include "model/chain_steps.h"
#include "model/mapping_line.h"

namespace vornik {

ModelStatus chainThroughSources(SourceMap& map, std::span<const SourceMap* const> sourceMaps,
                                const ChainOptions& options) {
  // The tables first, so that every translation is known before any segment
  // changes its source.
  const std::size_t count = std::min(sourceMaps.size(), map.sources.size());
  std::vector<ChainTranslation> translations(count);
  bool any = false;
  for (std::size_t i = 0; i < count; ++i) {
    if (sourceMaps[i] == nullptr) continue;
    if (ModelStatus status = prepareChain(map, *sourceMaps[i], translations[i]); !status) return status;
    any = true;
  }
  if (!any) return {};
  for (const GeneratedLine& line : map.lines) {
    for (Segment& segment : map.segments(line)) {
      if (!segment.hasOriginal() || segment.source >= count || sourceMaps[segment.source] == nullptr) continue;
      const std::uint32_t source = segment.source;
      if (ModelStatus status = rewriteChainedSegments(std::span<Segment>(&segment, 1), *sourceMaps[source],
                                                      translations[source], options);
          !status) {
        return status;
      }
    }
  }
  return {};
}

void sortAllLines(SourceMap& map) {
  for (std::size_t line = 0; line < map.lines.size(); ++line) sortSegments(map, line);
}

}  // namespace vornik
