#pragma once
// UTF-16 to UTF-8 conversion for reading input strings from the JavaScript
// host: on Node.js 22 and later the host's own UTF-8 reading is slower than
// copying the string's units out and converting them here.

#include <cstddef>

namespace vornik::addon {

// Writes the UTF-8 form of the `count` units at `units` to `out`, which has
// room for 3 bytes a unit, and returns the bytes written. A surrogate that is
// not half of a pair becomes U+FFFD, as the host writes it.
std::size_t toUtf8(const char16_t* units, std::size_t count, char* out) noexcept;

}  // namespace vornik::addon
