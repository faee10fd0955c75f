#include "model/mapping_line.h"

#include <algorithm>
#include <cstddef>
#include <span>

namespace vornik {
namespace {

// Index of the segment chosen for `column` on a sorted, non-empty line.
//
// A binary search whose probe sequence is fixed: mid = lo + size / 2 with
// size = hi - lo, and the first probe that meets the column ends it. So among
// equal columns the hit is the one the sequence reaches first, not
// necessarily the first of them.
std::size_t chooseSegment(std::span<const Segment> segments, std::uint32_t column) noexcept {
  const std::size_t n = segments.size();
  std::size_t lo = 0;
  std::size_t hi = n;
  std::size_t size = n;
  while (lo < hi) {
    const std::size_t mid = lo + size / 2;
    const std::uint32_t probed = segments[mid].generatedColumn;
    if (probed < column) {
      lo = mid + 1;
    } else if (probed > column) {
      hi = mid;
    } else {
      return mid;
    }
    size = hi - lo;
  }
  // `lo` segments lie before the column. Before the first segment the first
  // one is taken; otherwise the segment that starts last before the column,
  // which beyond the last segment is the last one: it runs to the end of the
  // line, and that is how every consumer of source maps reads such a column.
  if (lo == 0) return 0;
  return lo - 1;
}

}  // namespace

void sortSegments(SourceMap& map, std::size_t line) {
  GeneratedLine& run = map.lines[line];
  if (run.isSorted) return;
  const std::span<Segment> segments = map.segments(run);
  std::stable_sort(segments.begin(), segments.end(), [](const Segment& a, const Segment& b) {
    return a.generatedColumn < b.generatedColumn;
  });
  run.isSorted = true;
}

std::optional<Segment> lookupSegment(SourceMap& map, std::uint32_t line, std::uint32_t column) {
  if (line >= map.lines.size() || map.lines[line].empty()) return std::nullopt;
  sortSegments(map, line);
  return findInSortedLine(map, line, column);
}

std::optional<Segment> findInSortedLine(const SourceMap& map, std::uint32_t line, std::uint32_t column) {
  if (line >= map.lines.size() || map.lines[line].empty()) return std::nullopt;
  const std::span<const Segment> segments = map.segments(line);
  return segments[chooseSegment(segments, column)];
}

}  // namespace vornik
