#pragma once
// UTF-8 to UTF-16 conversion for handing large non-ASCII documents to the
// JavaScript host as UTF-16 (or Latin-1), which it takes as it stands,
// instead of as UTF-8, which it decodes in two passes of its own.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/for_each_piece.h"
#include "format/output_buffer.h"

namespace vornik::addon {

// Where the UTF-16 form of a text goes: the text cut into pieces at character
// starts, and the first unit of each piece in the output.
struct Utf16Layout {
  std::vector<std::string_view> parts;
  std::vector<std::size_t> offsets;  // parts.size() + 1 entries, the last the total

  std::size_t units() const noexcept { return offsets.back(); }
};

// The first pass: cuts `text` (valid UTF-8) into about `pieces.count` pieces
// and counts the units of each, through `pieces.forEach`.
Utf16Layout layoutUtf16(std::string_view text, const Pieces& pieces = {});
// The second pass: writes the units of every piece into its place of `out`,
// which has room for layout.units(), through `pieces.forEach`. Returns the
// largest unit written.
std::uint16_t writeUtf16(const Utf16Layout& layout, char16_t* out, const Pieces& pieces = {});

// The UTF-16 form of `text`, which must be valid UTF-8 (every document the
// writers make from host strings is). `widest` receives the largest code unit.
// The text is converted in about `pieces.count` pieces cut at character
// starts: a first pass counts each piece's units, a second converts each
// piece into its place (the output's memory is first touched there too). Both
// passes run through `pieces.forEach`.
OutputBuffer<char16_t> toUtf16(std::string_view text, std::uint16_t& widest, const Pieces& pieces = {});

}  // namespace vornik::addon
