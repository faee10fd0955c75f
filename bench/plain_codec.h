#pragma once
// The plain codec: a Base64 VLQ mappings decoder and encoder as a careful
// engineer writes a fast one in plain scalar C++, with no part of src/. The
// yardstick benchmarks measure ours against it (yardstick.cc), so it must be
// fast in the ordinary ways and no more: a 256-entry table of byte classes,
// one-digit numbers on a short path, the text's terminating NUL as a
// sentinel instead of an end check per byte, every value checked as it is
// read, and five absolute 32-bit values per segment in one flat array
// allocated once per text, with the index of each line's first segment.
//
// It reads a text as the reference codec of tests/support does (the same
// segments, the same fault at the same offset), which the C++ tests check.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vornik::bench::plain {

// An absent source (a segment of one field) or an absent name (of four).
inline constexpr std::uint32_t kNone = 0xFFFFFFFF;

struct Segment {
  std::uint32_t column;
  std::uint32_t source;  // kNone: the generated column only
  std::uint32_t line;
  std::uint32_t originalColumn;
  std::uint32_t name;  // kNone: no name
};

// A decoded text: `count` segments in text order, line l's from
// lineStarts[l] up to lineStarts[l + 1] (the last line's up to `count`).
struct Map {
  std::unique_ptr<Segment[]> segments;
  std::size_t capacity = 0;  // segments allocated
  std::size_t count = 0;
  std::vector<std::uint32_t> lineStarts;
};

enum class Fault { None, UnexpectedEnd, InvalidDigit, Overflow, Negative, TooLarge, SourceOutOfRange, NameOutOfRange };

struct Decoded {
  Fault fault = Fault::None;
  std::size_t offset = 0;  // where decoding stopped, as the reference codec says it
};

// Decodes `text` into `out`, whose array is taken again when it is large
// enough for the text; on a fault `out` holds the segments read in full
// before it. `text` must be followed by a NUL byte (a std::string is).
Decoded decode(const std::string& text, std::size_t sources, std::size_t names, Map& out);

// A written text.
struct Encoded {
  std::unique_ptr<char[]> bytes;
  std::size_t capacity = 0;  // bytes allocated
  std::size_t size = 0;
  std::string_view view() const noexcept { return {bytes.get(), size}; }
};

// Writes `map` as a mappings text, its segments in stored order, into `out`,
// whose bytes are taken again when they are enough for the longest text the
// map can give.
void encode(const Map& map, Encoded& out);
inline Encoded encode(const Map& map) {
  Encoded out;
  encode(map, out);
  return out;
}

}  // namespace vornik::bench::plain
