#pragma once
// Sorting a generated line and finding the segment that covers a column.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "base/size_limits.h"
#include "model/generated_line.h"
#include "model/source_map.h"

namespace vornik {

// Sorts line `line` of `map` by generated column (stable: equal columns keep
// their append order) unless it is known to be sorted; afterwards its
// `isSorted` is true. The line's run stays where it is in the segment store.
// `line` must be a line of the map.
void sortSegments(SourceMap& map, std::size_t line);

// The segment of `line` that covers `column`, or nothing for a line the map
// does not have or that holds no segments. Sorts the line first, then binary
// searches it: an exact column hit is the segment the search probes first
// (of several with that column, not necessarily the first); otherwise the last
// segment starting before `column`, or the first segment when `column` lies
// before all of them.
std::optional<Segment> lookupSegment(SourceMap& map, std::uint32_t line, std::uint32_t column);

// lookupSegment for a map whose line `line` is sorted already (or absent, or
// empty). It only reads, so several threads may search one map at once.
std::optional<Segment> findInSortedLine(const SourceMap& map, std::uint32_t line, std::uint32_t column);

// Where the last search of a run of searches ended. Searches that follow one
// another along a line (as chaining makes them) start from it.
struct SearchHint {
  std::uint32_t line = kNoIndex;
  std::size_t index = 0;
};

// findInSortedLine, starting from `hint` when it is on the same line, and
// leaving the hint at the segment found. Chooses exactly the same segment.
// Chaining calls it for every segment, so it is defined below, inline.
std::optional<Segment> findInSortedLine(const SourceMap& map, std::uint32_t line, std::uint32_t column,
                                        SearchHint& hint);

namespace mapping_line {

// Index of the segment chosen for `column` on a sorted, non-empty line.
//
// A binary search whose probe sequence is fixed: mid = lo + size / 2 with
// size = hi - lo, and the first probe that meets the column ends it. So among
// equal columns the hit is the one the sequence reaches first, not
// necessarily the first of them.
inline std::size_t chooseSegment(std::span<const Segment> segments, std::uint32_t column) noexcept {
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

}  // namespace mapping_line

inline std::optional<Segment> findInSortedLine(const SourceMap& map, std::uint32_t line, std::uint32_t column,
                                               SearchHint& hint) {
  if (line >= map.lines.size() || map.lines[line].empty()) return std::nullopt;
  const std::span<const Segment> segments = map.segments(line);
  const std::size_t n = segments.size();
  // Walk a few segments on from the hint to the last one starting at or before
  // the column. Without equal columns at that point the choice is fixed (the
  // one hit, or the last before the column), whatever the search; with equal
  // columns, or far from the hint, the binary search decides.
  if (hint.line == line && hint.index < n && segments[hint.index].generatedColumn <= column) {
    std::size_t at = hint.index;
    std::size_t steps = 0;
    while (at + 1 < n && segments[at + 1].generatedColumn <= column && steps < kHintWalkSegments) {
      ++at;
      ++steps;
    }
    const bool last = at + 1 == n || segments[at + 1].generatedColumn > column;
    const bool tie = segments[at].generatedColumn == column && at > 0 && segments[at - 1].generatedColumn == column;
    if (last && !tie) {
      hint.index = at;
      return segments[at];
    }
  }
  const std::size_t chosen = mapping_line::chooseSegment(segments, column);
  hint = SearchHint{line, chosen};
  return segments[chosen];
}

}  // namespace vornik
