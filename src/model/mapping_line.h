#pragma once
// Sorting a generated line and finding the segment that covers a column.

#include <cstdint>
#include <optional>

#include "model/generated_line.h"
#include "model/source_map.h"

namespace vornik {

// Sorts the line by generated column (stable) unless it is known to be sorted.
void sortSegments(GeneratedLine& line);

// The segment of `line` that covers `column`, or nothing for a line the map
// does not have or that holds no segments. Sorts the line first.
std::optional<Segment> lookupSegment(SourceMap& map, std::uint32_t line, std::uint32_t column);

}  // namespace vornik
