/*
 * Sorts a line's run of segments in place and finds the segment covering a column. lookupSegment
 * sorts on demand and so may write to the map, then hands over to the read-only search, which does
 * not check that the line is sorted.
 */
#include "model/mapping_line.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

namespace vornik {

void sortSegments(SourceMap& map, std::size_t line) {
  GeneratedLine& run = map.lines[line];
  if (run.isSorted) return;
  const std::span<Segment> segments = map.segments(run);
  const auto byColumn = [](const Segment& a, const Segment& b) { return a.generatedColumn < b.generatedColumn; };
  if (!map.hasRanges()) {
    std::stable_sort(segments.begin(), segments.end(), byColumn);
  } else {
    // The range marks move with their segments.
    std::vector<std::pair<Segment, std::uint8_t>> marked;
    marked.reserve(segments.size());
    // Marks are indexed by position in the whole store, hence run.first + k rather than k.
    for (std::size_t k = 0; k < segments.size(); ++k) marked.emplace_back(segments[k], map.isRange(run.first + k));
    std::stable_sort(marked.begin(), marked.end(),
                     [&](const auto& a, const auto& b) { return byColumn(a.first, b.first); });
    // The marks cover the whole store (markRange sizes them so); lines sorted
    // at once on several threads must not resize them.
    for (std::size_t k = 0; k < segments.size(); ++k) {
      segments[k] = marked[k].first;
      if (run.first + k < map.rangeSegments.size()) map.rangeSegments[run.first + k] = marked[k].second;
    }
  }
  run.isSorted = true;
}

std::optional<Segment> lookupSegment(SourceMap& map, std::uint32_t line, std::uint32_t column) {
  // Checked before sorting, because sortSegments indexes the lines without a bounds check.
  if (line >= map.lines.size() || map.lines[line].empty()) return std::nullopt;
  sortSegments(map, line);
  return findInSortedLine(map, line, column);
}

std::optional<Segment> findInSortedLine(const SourceMap& map, std::uint32_t line, std::uint32_t column) {
  if (line >= map.lines.size() || map.lines[line].empty()) return std::nullopt;
  const std::span<const Segment> segments = map.segments(line);
  // The line is not empty here, so index 0, chosen for a column before the first segment, is
  // valid. With segments at 4 and 10, columns 2 and 7 both give the one at 4, and column 12 the
  // one at 10.
  return segments[mapping_line::chooseSegment(segments, column)];
}

}  // namespace vornik
