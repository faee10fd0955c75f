#pragma once
// UTF-8 to UTF-16 conversion for handing large non-ASCII documents to the
// JavaScript host as UTF-16 (or Latin-1), which it copies as it stands,
// instead of as UTF-8, which it decodes in two passes of its own.

#include <cstdint>
#include <string>
#include <string_view>

namespace vornik {

// The UTF-16 form of `text`, which must be valid UTF-8 (every document the
// writers make from host strings is). `widest` receives the largest code unit.
std::u16string toUtf16(std::string_view text, std::uint16_t& widest);

}  // namespace vornik
