#pragma once
// A plain codec of Base64 VLQ mappings texts, written for clarity and apart
// from src/, so that it stays an oracle: the C++ tests, the fuzzers and the
// benchmarks build texts with it, check the decoder and encoder against it,
// and measure against it. Each number is read and written digit by digit and
// each segment field by field, as Source Map Revision 3 defines them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vornik::testing_support {

// One segment with its values absolute, as a decoder gives them: a generated
// column and, with 4 or 5 fields, an original position and then a name.
struct ReferenceSegment {
  std::int64_t generatedColumn = 0;
  int fields = 1;  // 1, 4 or 5
  std::int64_t source = 0;
  std::int64_t originalLine = 0;
  std::int64_t originalColumn = 0;
  std::int64_t name = 0;

  friend bool operator==(const ReferenceSegment&, const ReferenceSegment&) = default;
};

// The segments of each generated line, in text order.
using ReferenceLines = std::vector<std::vector<ReferenceSegment>>;

// Why decoding a text stopped.
enum class ReferenceFault {
  None,
  UnexpectedEnd,     // the text ended inside a number, or after field 2 or 3
  InvalidDigit,      // a byte that is no Base64 digit where a digit was needed
  Overflow,          // a number of more than 13 digits
  Negative,          // a running value below 0
  TooLarge,          // a running value above 2^32 - 1, or a 64-bit overflow
  SourceOutOfRange,  // a source index not below the number of sources
  NameOutOfRange,    // a name index not below the number of names
};

struct ReferenceDecoded {
  ReferenceLines lines;  // every segment read in full before a fault
  ReferenceFault fault = ReferenceFault::None;
  // Where decoding stopped: the byte it could not read, the text's size when
  // the text ended, or else just after the number or segment it refused.
  std::size_t offset = 0;
};

// What a decoder checks the values against.
struct ReferenceLimits {
  std::size_t sources = SIZE_MAX;
  std::size_t names = SIZE_MAX;
  std::int64_t startColumn = 0;  // the generated column each line starts from
};

// Decodes a whole mappings text.
ReferenceDecoded referenceDecode(std::string_view text, const ReferenceLimits& limits = {});
// Encodes lines as a mappings text: ";" between lines, "," between segments,
// the generated column relative to the segment before on its line (the first
// to 0), the other values relative to the last segment that had them, on any
// line.
std::string referenceEncode(const ReferenceLines& lines);

// The digits of one number, appended to `out` or as a text.
void appendVlq(std::string& out, std::int64_t value);
std::string vlq(std::int64_t value);

}  // namespace vornik::testing_support
