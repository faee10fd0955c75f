#include "model/decode_mappings.h"

#include <array>
#include <limits>
#include <string>
#include <vector>

namespace vornik {
namespace {

constexpr std::int64_t kMaxValue = 4294967295;  // largest value a 32-bit field can hold
// Runs are addressed with 32-bit indices; no real text comes near this.
constexpr std::size_t kMaxSegments = 0xFFFFFFF0u;

// Base64 digit values; kNotDigit for every other byte.
constexpr std::uint8_t kNotDigit = 0xFF;
constexpr std::array<std::uint8_t, 256> kDigitValue = [] {
  std::array<std::uint8_t, 256> table{};
  table.fill(kNotDigit);
  constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i) {
    table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
  }
  return table;
}();

#define VORNIK_INLINE inline __attribute__((always_inline))

// One VLQ number at `p`. Single-digit numbers, by far the most common, take
// the first branch.
VORNIK_INLINE bool readNumber(const char*& p, const char* end, std::int64_t& number,
                              ModelErrorKind& error) noexcept {
  if (p == end) {
    error = ModelErrorKind::VlqUnexpectedEnd;
    return false;
  }
  std::uint8_t digit = kDigitValue[static_cast<unsigned char>(*p)];
  if (digit < 32) {
    ++p;
    const std::int64_t magnitude = digit >> 1;
    number = (digit & 1) ? -magnitude : magnitude;
    return true;
  }
  std::uint64_t value = 0;
  unsigned shift = 0;
  for (;;) {
    if (digit == kNotDigit) {
      error = ModelErrorKind::VlqInvalidDigit;
      return false;
    }
    if (shift > 63) {
      error = ModelErrorKind::VlqOverflow;
      return false;
    }
    ++p;
    value += static_cast<std::uint64_t>(digit & 31) << shift;
    shift += 5;
    if ((digit & 32) == 0) break;
    if (p == end) {
      error = ModelErrorKind::VlqUnexpectedEnd;
      return false;
    }
    digit = kDigitValue[static_cast<unsigned char>(*p)];
  }
  const auto magnitude = static_cast<std::int64_t>(value >> 1);
  number = (value & 1) ? -magnitude : magnitude;
  return true;
}

// Reads a delta at `p` and adds it to `running`, which must stay within
// 0..2^32-1.
VORNIK_INLINE bool readDelta(const char*& p, const char* end, std::int64_t& running,
                             ModelErrorKind& error) noexcept {
  std::int64_t delta = 0;
  if (!readNumber(p, end, delta, error)) return false;
  if (__builtin_add_overflow(running, delta, &running) || running > kMaxValue) {
    error = ModelErrorKind::ValueTooLarge;
    return false;
  }
  if (running < 0) {
    error = ModelErrorKind::NegativeValue;
    return false;
  }
  return true;
}

VORNIK_INLINE bool atSegmentEnd(const char* p, const char* end) noexcept {
  return p == end || *p == ',' || *p == ';';
}

std::string lineLimitDetail(std::int64_t line) {
  return "generated line " + std::to_string(line) + " is beyond the limit of " +
         std::to_string(kMaxGeneratedLines) + " lines";
}

// Reads the mappings text from left to right in one pass, every segment going
// straight to the end of the map's store. The running values stay in locals.
ModelStatus decodeSegments(SourceMap& map, std::string_view text,
                           const std::vector<std::uint32_t>& sourceIndex,
                           const std::vector<std::uint32_t>& nameIndex,
                           std::int64_t lineOffset, std::int64_t columnOffset) {
  const char* p = text.data();
  const char* const end = p + text.size();
  const std::uint64_t sourceCount = sourceIndex.size();
  const std::uint64_t nameCount = nameIndex.size();
  std::int64_t line = lineOffset;
  std::int64_t column = columnOffset;
  std::int64_t source = 0, originalLine = 0, originalColumn = 0, name = 0;
  GeneratedLine* open = nullptr;  // the line appended to; `lines` changes only in openLineForAppend
  std::int64_t openLine = -1;
  std::vector<Segment>& store = map.segmentStore;
  ModelErrorKind error = ModelErrorKind::VlqInvalidDigit;

  while (p != end) {
    const char c = *p;
    if (c == ',') {
      ++p;
      continue;
    }
    if (c == ';') {
      ++p;
      // Counting stops at the largest value rather than overflow; such a line
      // is far beyond the limit anyway.
      if (line < std::numeric_limits<std::int64_t>::max()) ++line;
      column = columnOffset;
      continue;
    }

    Segment segment;
    if (!readDelta(p, end, column, error)) return ModelError{error, {}};
    segment.generatedColumn = static_cast<std::uint32_t>(column);
    if (!atSegmentEnd(p, end)) {
      if (!readDelta(p, end, source, error) || !readDelta(p, end, originalLine, error) ||
          !readDelta(p, end, originalColumn, error)) {
        return ModelError{error, {}};
      }
      if (static_cast<std::uint64_t>(source) >= sourceCount) {
        return ModelError{ModelErrorKind::SourceIndexOutOfRange, {}};
      }
      segment.source = sourceIndex[static_cast<std::size_t>(source)];
      segment.originalLine = static_cast<std::uint32_t>(originalLine);
      segment.originalColumn = static_cast<std::uint32_t>(originalColumn);
      // A five-field segment needs no separator: the next byte starts afresh.
      if (!atSegmentEnd(p, end)) {
        if (!readDelta(p, end, name, error)) return ModelError{error, {}};
        if (static_cast<std::uint64_t>(name) >= nameCount) {
          return ModelError{ModelErrorKind::NameIndexOutOfRange, {}};
        }
        segment.name = nameIndex[static_cast<std::size_t>(name)];
      }
    }

    if (line < 0) continue;  // read and validated, but before the first line
    if (line >= kMaxGeneratedLines) return ModelError{ModelErrorKind::ValueTooLarge, lineLimitDetail(line)};
    if (line != openLine) {
      open = &map.openLineForAppend(static_cast<std::size_t>(line));
      openLine = line;
    }
    if (store.size() >= kMaxSegments) return ModelError{ModelErrorKind::ValueTooLarge, {}};
    if (open->isSorted && open->lastColumn > segment.generatedColumn) open->isSorted = false;
    store.push_back(segment);
    open->lastColumn = segment.generatedColumn;
    ++open->count;
  }
  return {};
}

}  // namespace

ModelStatus decodeMappings(SourceMap& map, std::string_view mappings,
                           std::span<const Text> sources,
                           std::span<const Text> sourcesContent,
                           std::span<const Text> names,
                           std::int64_t lineOffset, std::int64_t columnOffset) {
  std::vector<std::uint32_t> sourceIndex;
  sourceIndex.reserve(sources.size());
  for (const Text& source : sources) sourceIndex.push_back(internSource(map, source));

  std::vector<std::uint32_t> nameIndex;
  nameIndex.reserve(names.size());
  map.names.reserve(map.names.size() + names.size());
  for (const Text& name : names) nameIndex.push_back(internName(map, name));

  for (std::size_t i = 0; i < sourcesContent.size() && i < sources.size(); ++i) {
    if (ModelStatus status = setSourceContent(map, sourceIndex[i], sourcesContent[i])) return status;
  }

  // A segment takes at least two bytes of text with its separator; most take
  // five or more.
  map.segmentStore.reserve(map.segmentStore.size() + mappings.size() / 5 + 1);
  return decodeSegments(map, mappings, sourceIndex, nameIndex, lineOffset, columnOffset);
}

}  // namespace vornik
