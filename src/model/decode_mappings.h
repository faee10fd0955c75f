#pragma once
// Decoding of a Base64 VLQ mappings text into a map.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/for_each_piece.h"
#include "base/size_limits.h"
#include "model/model_error.h"
#include "model/source_map.h"
#include "model/text.h"

namespace vornik {

// Adds one input map to `map`: its sources, names and contents enter the tables,
// then the mappings text is decoded in one pass straight into the map's lines,
// shifted by `lineOffset` and `columnOffset` (which applies to every line).
// Stops at the first error; what was added before stays.
ModelStatus decodeMappings(SourceMap& map, std::string_view mappings, std::span<const Text> sources,
                           std::span<const Text> sourcesContent, std::span<const Text> names, std::int64_t lineOffset,
                           std::int64_t columnOffset);

// decodeMappings for a large text, read on several threads: the text is cut
// at segment boundaries (after ";" where one is near, else after ",") into
// about `pieces.count` pieces, each read straight into its slice of the map's
// store with its running values relative to its start; the pieces are then
// checked in order against the values they start from, and each piece's
// segments rebased on their own (see mappings_pieces.h). A single piece, a
// text that cannot be placed so (malformed, a value out of range, a segment
// on a dropped line, a line beyond the limit) and a map that already holds
// segments are decoded by the one-pass decoder, which reports the first
// fault. The result, error and map alike, is that of decodeMappings.
ModelStatus decodeMappingsInPieces(SourceMap& map, std::string_view mappings, std::span<const Text> sources,
                                   std::span<const Text> sourcesContent, std::span<const Text> names,
                                   std::int64_t lineOffset, std::int64_t columnOffset, const Pieces& pieces);

// decodeMappingsInPieces for a map whose tables its caller keeps: the map's
// tables are left alone, and each segment keeps the input's own source and
// name indices, checked against `sourceCount` and `nameCount`. The map must
// hold no segments yet.
ModelStatus decodeMappingsIndexed(SourceMap& map, std::string_view mappings, std::uint32_t sourceCount,
                                  std::uint32_t nameCount, const Pieces& pieces);

}  // namespace vornik
