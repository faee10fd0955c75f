#pragma once
// MapDocument: the Source Map Revision 3 JSON document, and its writer.

#include <cstdint>
#include <optional>
#include <vector>

#include "format/encoded_map.h"
#include "format/output_buffer.h"
#include "base/for_each_piece.h"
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
// (and sourceRoot when present), in that order, with no whitespace.
//
// Without `forEach`, the document is written in one pass on the calling
// thread. With it, the document is measured first and written in parts: the
// source contents, the part before them and the part after them each go into
// their own place of one buffer, through `forEach` (on several threads for a
// large document). The bytes are the same.
OutputBuffer<char> writeJsonDocument(const MapDocument& document);
OutputBuffer<char> writeJsonDocument(const MapDocument& document, const ForEachPiece& forEach);

// The document of MapDocument::from(encoded), written straight from the
// encoded map, without the copy of its tables.
OutputBuffer<char> writeJsonDocument(const EncodedMap& encoded);
OutputBuffer<char> writeJsonDocument(const EncodedMap& encoded, const ForEachPiece& forEach);

}  // namespace vornik
