/*
 * Finds a line and column by jumping from line feed to line feed up to the offset, so the cost
 * grows with the offset.
 */
#include "format/json/text_position.h"

#include <algorithm>
#include <cstring>

namespace vornik {
namespace {

std::uint32_t saturated(std::size_t n) noexcept {
  return static_cast<std::uint32_t>(std::min<std::size_t>(n, UINT32_MAX));
}

}  // namespace

TextPosition positionOf(std::string_view text, std::size_t offset) noexcept {
  offset = std::min(offset, text.size());
  std::size_t lines = 0;
  std::size_t lineStart = 0;
  const char* p = text.data();
  const char* const end = text.data() + offset;
  while (p < end) {
    const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    if (lf == nullptr) break;
    p = static_cast<const char*>(lf) + 1;
    ++lines;
    lineStart = static_cast<std::size_t>(p - text.data());
  }
  return {saturated(lines + 1), saturated(offset - lineStart + 1)};
}

}  // namespace vornik
