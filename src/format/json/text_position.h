#pragma once
// TextPosition: the line and column of a byte offset in a text.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vornik {

struct TextPosition {
  std::uint32_t line = 1;    // 1-based; a line ends after each line feed
  std::uint32_t column = 1;  // 1-based, in bytes from the start of the line
};

// The position of `offset` (at most text.size(), which is the end of the text).
// Counts past 2^32-1 saturate.
TextPosition positionOf(std::string_view text, std::size_t offset) noexcept;

}  // namespace vornik
