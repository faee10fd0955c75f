#include "model/mapping_line.h"

#include <algorithm>
#include <cstddef>

namespace vornik {
namespace {

// Index of the segment chosen for `column` on a sorted, non-empty line.
//
// A binary search whose probe sequence is fixed: mid = lo + size / 2 with
// size = hi - lo, and the first probe that meets the column ends it. So among
// equal columns the hit is the one the sequence reaches first, not
// necessarily the first of them.
std::size_t chooseSegment(const std::vector<Segment>& segments, std::uint32_t column) noexcept {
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

void sortSegments(GeneratedLine& line) {
  if (line.isSorted) return;
  std::stable_sort(line.segments.begin(), line.segments.end(),
                   [](const Segment& a, const Segment& b) {
                     return a.generatedColumn < b.generatedColumn;
                   });
  line.isSorted = true;
}

std::optional<Segment> lookupSegment(SourceMap& map, std::uint32_t line, std::uint32_t column) {
  if (line >= map.lines.size()) return std::nullopt;
  GeneratedLine& generated = map.lines[line];
  if (generated.segments.empty()) return std::nullopt;
  sortSegments(generated);
  return generated.segments[chooseSegment(generated.segments, column)];
}

}  // namespace vornik
