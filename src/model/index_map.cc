/*
 * Merges one section's map into a flat map: interning the section's tables yields index
 * translations, and each segment is then shifted, clipped at the end position, renumbered and
 * appended. An error returns midway, leaving what was already merged in place.
 */
#include "model/index_map.h"

#include <cstddef>
#include <vector>

#include "base/size_limits.h"

namespace vornik {
namespace {

// Without an end, every position counts as before it. An end of (5, 10) keeps (5, 9) and drops (5,
// 10).
bool before(std::uint64_t line, std::uint64_t column, const std::optional<SectionStart>& end) {
  return !end || line < end->line || (line == end->line && column < end->column);
}

}  // namespace

ModelStatus appendSection(SourceMap& flat, const SourceMap& section, SectionStart start,
                          std::optional<SectionStart> end) {
  // The section's paths are stored forms already: they go in as they are.
  const std::vector<std::uint32_t> sources = flat.sources.internAll(section.sources);
  const std::vector<std::uint32_t> names = flat.names.internAll(section.names);
  for (std::size_t i = 0; i < section.sourcesContent.size() && i < sources.size(); ++i) {
    if (ModelStatus status = setSourceContent(flat, sources[i], section.sourcesContent[i]); !status) return status;
  }
  for (std::size_t l = 0; l < section.lines.size(); ++l) {
    const std::uint64_t line = std::uint64_t{start.line} + l;
    const std::uint64_t shift = l == 0 ? start.column : 0;
    const GeneratedLine& run = section.lines[l];
    for (std::uint32_t k = 0; k < run.count; ++k) {
      const Segment& original = section.segmentStore[run.first + k];
      const std::uint64_t column = original.generatedColumn + shift;
      // Clipping precedes the limit check, so a dropped segment cannot cause an error.
      if (!before(line, column, end)) continue;
      if (line >= static_cast<std::uint64_t>(kMaxGeneratedLines) || column > 0xFFFFFFFFu) {
        return ModelError{ModelErrorKind::ValueTooLarge, std::nullopt};
      }
      Segment segment = original;
      segment.generatedColumn = static_cast<std::uint32_t>(column);
      if (segment.hasOriginal()) segment.source = sources[segment.source];
      if (segment.hasName()) segment.name = names[segment.name];
      flat.appendSegment(static_cast<std::size_t>(line), segment, section.isRange(run.first + k));
    }
  }
  return {};
}

}  // namespace vornik
