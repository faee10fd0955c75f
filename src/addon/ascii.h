#pragma once
// A fast test for texts made of ASCII bytes only.

#include <string_view>

namespace vornik::addon {

// True when no byte of `text` is 0x80 or above.
bool isAscii(std::string_view text) noexcept;

}  // namespace vornik::addon
