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
    prepareRanges(*sourceMaps[i], translations[i]);
    any = true;
  }
  if (!any) return {};
  // A range segment of a source with a map becomes a plain one: its own
  // range is not followed through that map, and a range mark on its result
  // could claim positions the map does not give.
  if (map.hasRanges()) {
    for (std::size_t at = 0; at < map.segmentStore.size(); ++at) {
      const Segment& segment = map.segmentStore[at];
      if (segment.hasOriginal() && segment.source < count && sourceMaps[segment.source] != nullptr) {
        map.markRange(at, false);
      }
    }
  }
  // A run of segments of one such source (with sourceless ones among them)
  // is rewritten at once, so that its lookups go along the source's lines.
  const auto chainedSource = [&](const Segment& segment) -> std::uint32_t {
    if (!segment.hasOriginal()) return kNoIndex;
    return segment.source < count && sourceMaps[segment.source] != nullptr ? segment.source : kNoIndex - 1;
  };
  for (const GeneratedLine& line : map.lines) {
    std::span<Segment> segments = map.segments(line);
    for (std::size_t first = 0; first < segments.size();) {
      const std::uint32_t source = chainedSource(segments[first]);
      if (source >= count) {
        ++first;
        continue;
      }
      std::size_t last = first + 1;
      while (last < segments.size() &&
             (chainedSource(segments[last]) == source || chainedSource(segments[last]) == kNoIndex)) {
        ++last;
      }
      if (ModelStatus status = rewriteChainedSegments(segments.subspan(first, last - first), *sourceMaps[source],
                                                      translations[source], options);
          !status) {
        return status;
      }
      first = last;
    }
  }
  return {};
}

void sortAllLines(SourceMap& map) {
  for (std::size_t line = 0; line < map.lines.size(); ++line) sortSegments(map, line);
}

}  // namespace vornik
