#pragma once
// EncodedMap and HeldMap: a map's encoding output, and the record that a
// JavaScript SourceMap object holds.

#include <cstddef>
#include <optional>
#include <vector>

#include "format/map_error.h"
#include "base/for_each_piece.h"
#include "base/result.h"
#include "model/source_map.h"
#include "model/text.h"

namespace vornik {

struct EncodedMap {
  Text mappings;                   // the Base64 VLQ mappings text
  std::vector<Text> names;         // the map's tables at encoding time
  std::vector<Text> sources;
  std::vector<Text> sourcesContent;  // may be shorter than `sources`
};

struct HeldMap {
  SourceMap map;
  std::optional<EncodedMap> encoded;  // left by the last encodeMappings

  // An independent copy of the map and of the cached encoding.
  HeldMap deepCopy() const;
  // Native memory held: the map's and the cached encoding's (its mappings
  // text and its arrays; the tables' texts are the map's own).
  std::size_t memoryBytes() const noexcept;
};

// Sorts the map's lines and writes its mappings text; stores the EncodedMap in
// `held.encoded` (replacing the previous one) and returns it. Fails with
// Utf8Encoding, leaving `held.encoded` as it was, if the text is not valid
// UTF-8 (it never is anything but Base64 digits, "," and ";"). A large map's
// lines are sorted and written in `pieces`; the text is the same.
Result<const EncodedMap*, MapError> encodeMappings(HeldMap& held, const Pieces& pieces = {});

}  // namespace vornik
