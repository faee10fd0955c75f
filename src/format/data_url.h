#pragma once
// The data: URL form of a document.

#include <string_view>

#include "base/for_each_piece.h"
#include "format/output_buffer.h"

namespace vornik {

inline constexpr std::string_view kDataUrlPrefix = "data:application/json;charset=utf-8;base64,";

// The prefix followed by the Base64 (RFC 4648 section 4, padded, no line
// breaks) of `document`.
OutputBuffer<char> writeDataUrl(std::string_view document);
// The same text, its Base64 written in about `pieces.count` pieces of whole
// 3-byte groups through `pieces.forEach` (on several threads for a large
// document), each piece the first to touch its part of the URL.
OutputBuffer<char> writeDataUrl(std::string_view document, const Pieces& pieces);

}  // namespace vornik
