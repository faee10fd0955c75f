/*
 * Reads the text in one pass, number by number, and marks each named segment as soon as its number
 * has been checked, so marks made before a fault remain. Three values carry over between numbers:
 * the text's line, the last index on it, and whether the next number starts an entry. A ";" moves
 * to the next line and makes the next number absolute again.
 */
#include "model/range_mappings.h"

#include <string>

#include "model/mappings_walk.h"

namespace vornik {
namespace {

ModelError fault(ModelErrorKind kind, std::string what, std::int64_t line, std::size_t offset) {
  return ModelError{
      kind, "rangeMappings: " + what + " (its line " + std::to_string(line) + ", byte " + std::to_string(offset) + ")"};
}

}  // namespace

ModelStatus markRangeMappings(SourceMap& map, std::string_view text, std::int64_t lineOffset) {
  using mappings_walk::kDigitValue;
  using mappings_walk::kNotDigit;
  std::int64_t line = 0;  // of the text
  std::uint64_t index = 0;
  bool first = true;  // the next number is the line's first
  for (std::size_t p = 0; p < text.size();) {
    if (text[p] == ';') {
      ++line;
      first = true;
      ++p;
      continue;
    }
    const std::size_t start = p;
    std::uint64_t value = 0;
    unsigned shift = 0;
    // Numbers have no separator: a digit without the continuation bit (32) ends one. Low digits
    // come first and there is no sign bit, so "gB" is 0 + (1 << 5) = 32.
    for (;;) {
      if (p == text.size()) {
        return fault(ModelErrorKind::VlqUnexpectedEnd, "the text ends inside a number", line, start);
      }
      const std::uint8_t digit = kDigitValue[static_cast<unsigned char>(text[p])];
      if (digit == kNotDigit) return fault(ModelErrorKind::VlqInvalidDigit, "a byte that is no Base64 digit", line, p);
      ++p;
      if (shift < 35) value |= std::uint64_t{digit & 31u} << shift;
      shift += 5;
      // Seven digits carry 35 bits, so the value is tested as well as the length; an eighth digit
      // is refused whatever it holds.
      if (value > 0xFFFFFFFFu || shift > 35) {
        return fault(ModelErrorKind::ValueTooLarge, "a number of 2^32 or more", line, start);
      }
      if ((digit & 32) == 0) break;
    }
    if (!first && value == 0) {
      return fault(ModelErrorKind::ValueTooLarge, "a distance of 0 names the segment before again", line, start);
    }
    // "CD" names segments 2 and 5: the first number is an index, the second a distance.
    index = first ? value : index + value;
    first = false;
    const std::int64_t mapLine = line + lineOffset;
    // Skipped only after the number was read, so malformed digits on a dropped line still fail.
    if (mapLine < 0) continue;  // a line that decoding dropped
    const std::size_t count =
        static_cast<std::uint64_t>(mapLine) < map.lines.size() ? map.lines[static_cast<std::size_t>(mapLine)].count : 0;
    // Also keeps the store access below within the line's own segments; a line beyond the map
    // counts 0, so any index fails.
    if (index >= count) {
      return fault(ModelErrorKind::ValueTooLarge,
                   "segment " + std::to_string(index) + " is named, and the line has " + std::to_string(count), line,
                   start);
    }
    const std::size_t at = map.lines[static_cast<std::size_t>(mapLine)].first + index;
    if (!map.segmentStore[at].hasOriginal()) {
      return fault(ModelErrorKind::SourceIndexOutOfRange,
                   "segment " + std::to_string(index) + " is named, which has no original position", line, start);
    }
    map.markRange(at);
  }
  return {};
}

}  // namespace vornik
