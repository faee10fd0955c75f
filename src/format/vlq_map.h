#pragma once
// VlqMap: the input map record read from one JSON text, and its reader.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "format/input_text.h"
#include "model/result.h"
#include "model/text.h"

namespace vornik {

struct VlqMap {
  Text mappings;                                              // required
  std::optional<std::vector<std::optional<Text>>> sources;    // null entries absent
  std::optional<std::vector<std::optional<Text>>> sourcesContent;
  std::optional<std::vector<Text>> names;
  std::optional<std::int64_t> lineOffset;
  std::optional<std::int64_t> columnOffset;
};

// Why a text could not be read, and where reading stopped.
// (Position convention: documented by the reader's implementation below.)
struct ReadError {
  std::string message;
  std::uint32_t line = 1;    // 1-based
  std::uint32_t column = 1;  // 1-based, in bytes
};

// Reads one JSON text (object or array form) into a record. The record's texts
// may share a buffer that the reader made; they need not copy it again.
Result<VlqMap, ReadError> readVlqMap(const InputText& text);

}  // namespace vornik
