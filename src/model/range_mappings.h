#pragma once
// Range segments: a segment marked as a range maps each position after it, up
// to the next segment of its map in (line, column) order, newlines included,
// to its original position moved by the same distance: on its own line by the
// columns from its start, on a line k lines down to column c of the original
// line k lines down (ECMA-426's range mappings proposal).

#include <cstdint>
#include <string_view>

#include "model/model_error.h"
#include "model/source_map.h"

namespace vornik {

// Marks the range segments that a "rangeMappings" text names in `map`, just
// decoded from the mappings text whose lines it follows (moved by
// `lineOffset`, as decoding moved them). The text holds one entry per line,
// ";" between them; an entry is a run of unsigned Base64 VLQ numbers, the
// first the index of a range segment among the line's segments as decoded,
// each one after it the distance to the next. Fails, marking nothing more,
// with a detail that names the fault: a byte that is no digit, a number that
// ends with the text or reaches 2^32, a distance of 0, an index that is not
// below the line's number of segments (none on a line beyond the map), a
// segment without an original position.
ModelStatus markRangeMappings(SourceMap& map, std::string_view rangeMappings, std::int64_t lineOffset = 0);

}  // namespace vornik
