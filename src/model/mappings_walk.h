#pragma once
// The walk over a Base64 VLQ mappings text that every decoder shares: it reads
// the text from left to right in one pass and hands each segment's values to
// a sink, which decides what a value may be and where the segment goes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/size_limits.h"
#include "model/model_error.h"

namespace vornik::mappings_walk {

#define VORNIK_INLINE inline __attribute__((always_inline))

inline constexpr std::int64_t kMaxValue = 4294967295;  // largest value a 32-bit field can hold

// Base64 digit values; kNotDigit for every other byte.
inline constexpr std::uint8_t kNotDigit = 0xFF;
inline constexpr std::array<std::uint8_t, 256> kDigitValue = [] {
  std::array<std::uint8_t, 256> table{};
  table.fill(kNotDigit);
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i) {
    table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
  }
  return table;
}();

// One VLQ number at `p`. Single-digit numbers, by far the most common, take
// the first branch.
VORNIK_INLINE bool readNumber(const char*& p, const char* end, std::int64_t& number, ModelErrorKind& error) noexcept {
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

// Adds `delta` to `running`, which must stay within 0..2^32-1.
VORNIK_INLINE bool addDelta(std::int64_t& running, std::int64_t delta, ModelErrorKind& error) noexcept {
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

VORNIK_INLINE bool atSegmentEnd(const char* p, const char* end) noexcept { return p == end || *p == ',' || *p == ';'; }

// The running values a segment moves after its generated column.
enum class Field { Source, OriginalLine, OriginalColumn, Name };

// Reads the number of field `which` and hands it to the sink.
template <class Sink>
VORNIK_INLINE bool readField(const char*& p, const char* end, Sink& sink, Field which, ModelErrorKind& error) {
  std::int64_t delta = 0;
  return readNumber(p, end, delta, error) && sink.add(which, delta, error);
}

// Reads `text` and hands its segments to `sink`:
//   sink.nextLine()                    at every ";"
//   sink.moveColumn(column, delta, error)
//                                      for field 1: moves the generated column
//                                      by delta; false stops the walk
//   sink.add(field, delta, error)      for fields 2 to 5; false stops the walk
//   sink.checkSource(error)            after field 4; false stops the walk
//   sink.checkName(error)              after field 5; false stops the walk
//   sink.segment(column, fields, error)
//                                      for each segment read in full, with its
//                                      generated column and 1, 4 or 5 fields;
//                                      false stops the walk
//   sink.fault(error, offset)          when the text or a check stops the walk,
//                                      with the offset where it stopped (see
//                                      MappingsPosition); returns false
// The generated column starts at `firstColumn`, and at `columnOffset` after
// every ";". Returns true when the whole text was read.
template <class Sink>
VORNIK_INLINE bool walkMappings(std::string_view text, std::int64_t firstColumn, std::int64_t columnOffset,
                                Sink& sink) {
  const char* const begin = text.data();
  const char* p = begin;
  const char* const end = p + text.size();
  std::int64_t column = firstColumn;
  std::int64_t delta = 0;
  ModelErrorKind error = ModelErrorKind::VlqInvalidDigit;
  while (p != end) {
    const char c = *p;
    if (c == ',') {
      ++p;
      continue;
    }
    if (c == ';') {
      ++p;
      sink.nextLine();
      column = columnOffset;
      continue;
    }
    if (!readNumber(p, end, delta, error) || !sink.moveColumn(column, delta, error)) {
      return sink.fault(error, static_cast<std::size_t>(p - begin));
    }
    std::uint32_t fields = 1;
    if (!atSegmentEnd(p, end)) {
      if (!readField(p, end, sink, Field::Source, error) || !readField(p, end, sink, Field::OriginalLine, error) ||
          !readField(p, end, sink, Field::OriginalColumn, error) || !sink.checkSource(error)) {
        return sink.fault(error, static_cast<std::size_t>(p - begin));
      }
      fields = 4;
      // A five-field segment needs no separator: the next byte starts afresh.
      if (!atSegmentEnd(p, end)) {
        if (!readField(p, end, sink, Field::Name, error) || !sink.checkName(error)) {
          return sink.fault(error, static_cast<std::size_t>(p - begin));
        }
        fields = 5;
      }
    }
    if (!sink.segment(column, fields, error)) return sink.fault(error, static_cast<std::size_t>(p - begin));
  }
  return true;
}

}  // namespace vornik::mappings_walk
