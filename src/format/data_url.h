#pragma once
// The data: URL form of a document.

#include <string_view>

#include "format/output_buffer.h"

namespace vornik {

inline constexpr std::string_view kDataUrlPrefix = "data:application/json;charset=utf-8;base64,";

// The prefix followed by the Base64 (RFC 4648 section 4, padded, no line
// breaks) of `document`.
OutputBuffer<char> writeDataUrl(std::string_view document);

}  // namespace vornik
