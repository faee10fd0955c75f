#pragma once
// The Source Map Revision 3 JSON document of an encoded map.

#include "base/for_each_piece.h"
#include "format/encoded_map.h"
#include "format/output_buffer.h"

namespace vornik {

// Compact JSON: keys version (3), mappings, names, sources, sourcesContent and
// file (null), in that order, with no whitespace; rangeMappings after
// mappings, debugId and ignoreList after file, when the encoded map has them.
//
// Without `forEach`, the document is written in one pass on the calling
// thread. With it, the document is measured first and written in parts: the
// source contents (a large one in pieces of 256 KB), the part before them and
// the part after them each go into their own place of one buffer, through
// `forEach` (on several threads for a large document). The bytes are the same.
OutputBuffer<char> writeJsonDocument(const EncodedMap& encoded);
OutputBuffer<char> writeJsonDocument(const EncodedMap& encoded, const ForEachPiece& forEach);

}  // namespace vornik
