/*
 * Sorts lines lazily and looks up columns: lookupSegment sorts in place, then shares the read-only
 * search with callers whose lines are already sorted.
 */
#include "model/mapping_line.h"

#include <algorithm>
#include <cstddef>
#include <span>

namespace vornik {

void sortSegments(SourceMap& map, std::size_t line) {
  GeneratedLine& run = map.lines[line];
  if (run.isSorted) return;
  const std::span<Segment> segments = map.segments(run);
  std::stable_sort(segments.begin(), segments.end(),
                   [](const Segment& a, const Segment& b) { return a.generatedColumn < b.generatedColumn; });
  run.isSorted = true;
}

std::optional<Segment> lookupSegment(SourceMap& map, std::uint32_t line, std::uint32_t column) {
  // Checked before sorting, because sortSegments indexes the line unconditionally.
  if (line >= map.lines.size() || map.lines[line].empty()) return std::nullopt;
  sortSegments(map, line);
  return findInSortedLine(map, line, column);
}

std::optional<Segment> findInSortedLine(const SourceMap& map, std::uint32_t line, std::uint32_t column) {
  // chooseSegment returns 0 even for an empty span, so an empty line must leave here.
  if (line >= map.lines.size() || map.lines[line].empty()) return std::nullopt;
  const std::span<const Segment> segments = map.segments(line);
  return segments[mapping_line::chooseSegment(segments, column)];
}

}  // namespace vornik
