#pragma once
// A fast test for texts made of ASCII bytes only.

#include <cstddef>
#include <string_view>

namespace vornik::addon {

// True when no byte of `text` is 0x80 or above.
bool isAscii(std::string_view text) noexcept;
// The index of the first byte of `text` that is 0x80 or above, or its size
// when there is none.
std::size_t firstNonAscii(std::string_view text) noexcept;

}  // namespace vornik::addon
