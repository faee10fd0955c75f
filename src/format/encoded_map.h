#pragma once
// EncodedMap: a map's mappings text and tables as its document is written.

#include <cstdint>
#include <optional>
#include <vector>

#include "base/for_each_piece.h"
#include "model/source_map.h"
#include "model/text.h"

namespace vornik {

struct EncodedMap {
  Text mappings;            // the Base64 VLQ mappings text
  std::vector<Text> names;  // the map's tables at encoding time
  std::vector<Text> sources;
  std::vector<Text> sourcesContent;  // may be shorter than `sources`
  // Written after the tables: `file` (null when absent) and, when it is not
  // empty, `ignoreList`. encodeMappings leaves both empty.
  std::optional<Text> file = {};
  std::vector<std::uint32_t> ignoreList = {};
};

// Sorts the map's lines and writes its mappings text, beside copies of its
// tables. A large map's lines are sorted and written in `pieces`; the text is
// the same. The text holds Base64 digits, "," and ";" only, so it is always
// valid UTF-8.
EncodedMap encodeMappings(SourceMap& map, const Pieces& pieces = {});

}  // namespace vornik
