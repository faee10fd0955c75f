#pragma once
// MapDocument: the Source Map Revision 3 JSON document, and its writer.

#include <cstdint>
#include <optional>
#include <vector>

#include "format/encoded_map.h"
#include "format/output_buffer.h"
#include "model/for_each_piece.h"
#include "model/text.h"

namespace vornik {

struct MapDocument {
  std::uint8_t version = 3;
  Text mappings;
  std::vector<Text> names;
  std::vector<std::optional<Text>> sources;
  std::vector<std::optional<Text>> sourcesContent;
  std::optional<Text> file;        // written as null when absent
  std::optional<Text> sourceRoot;  // left out when absent

  // The document that toString writes for an encoded map.
  static MapDocument from(const EncodedMap& encoded);
};

// Compact JSON: keys version, mappings, names, sources, sourcesContent, file
// (and sourceRoot when present), in that order, with no whitespace. The
// document is measured and written in parts through `forEach`: the source
// contents, the part before them and the part after them each go into their
// own place of one buffer, on several threads for a large document.
OutputBuffer<char> writeJsonDocument(const MapDocument& document, const ForEachPiece& forEach = onCallingThread);

}  // namespace vornik
