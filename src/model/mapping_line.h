#pragma once
// Sorting a generated line and finding the segment that covers a column.

#include <cstddef>
#include <cstdint>
#include <optional>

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

}  // namespace vornik
