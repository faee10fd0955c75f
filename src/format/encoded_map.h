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
  Text mappings;  // the Base64 VLQ mappings text
  // Which segments of each line are range segments (range_mappings.h),
  // written after the mappings; none for a map without any.
  std::optional<Text> rangeMappings;
  std::vector<Text> names;  // the map's tables at encoding time
  std::vector<Text> sources;
  std::vector<Text> sourcesContent;  // may be shorter than `sources`
  // Written after the tables: `file` (null when absent), `debugId` when
  // present and `ignoreList` when it is not empty. encodeMappings leaves them
  // empty.
  std::optional<Text> file = {};
  std::optional<Text> debugId = {};
  std::vector<std::uint32_t> ignoreList = {};
  // Null texts among the sources and contents (Text::null) are written as
  // null, and sourcesContent has one entry per source, null where the map
  // holds none; otherwise they are written as the empty strings they hold,
  // and sourcesContent as long as the map's list.
  bool nullContents = false;
};

// Sorts the map's lines and writes its mappings text (and its range
// segments' "rangeMappings", when it has any), beside copies of its tables. A large map's lines are sorted and written
// in `pieces`; the text is the same. The text holds Base64 digits, "," and ";" only, so it is always valid UTF-8.
EncodedMap encodeMappings(SourceMap& map, const Pieces& pieces = {});

}  // namespace vornik
