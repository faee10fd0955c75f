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

// The value of each byte read as a whole one-digit number (-15..15), or
// kNotOneDigit for a byte that is no such digit: a digit with the
// continuation bit, or no digit at all.
inline constexpr std::int8_t kNotOneDigit = -128;
inline constexpr std::array<std::int8_t, 256> kOneDigitValue = [] {
  std::array<std::int8_t, 256> table{};
  table.fill(kNotOneDigit);
  for (std::size_t c = 0; c < 256; ++c) {
    const std::uint8_t digit = kDigitValue[c];
    if (digit >= 32) continue;
    const int magnitude = digit >> 1;
    table[c] = static_cast<std::int8_t>((digit & 1) ? -magnitude : magnitude);
  }
  return table;
}();

// One VLQ number at `p`. Single-digit numbers, by far the most common, take
// the first branch, their value read from a table. With kAtEnd false the
// caller knows that the number and the byte after it lie before `end` (see
// kSegmentReach), and no byte is compared with `end`.
template <bool kAtEnd = true>
VORNIK_INLINE bool readNumber(const char*& p, const char* end, std::int64_t& number, ModelErrorKind& error) noexcept {
  if (kAtEnd && p == end) {
    error = ModelErrorKind::VlqUnexpectedEnd;
    return false;
  }
  const std::int8_t oneDigit = kOneDigitValue[static_cast<unsigned char>(*p)];
  if (oneDigit != kNotOneDigit) {
    ++p;
    number = oneDigit;
    return true;
  }
  std::uint8_t digit = kDigitValue[static_cast<unsigned char>(*p)];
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
    if (kAtEnd && p == end) {
      error = ModelErrorKind::VlqUnexpectedEnd;
      return false;
    }
    digit = kDigitValue[static_cast<unsigned char>(*p)];
  }
  // The sign without a branch: signs change too often to be predicted.
  const auto magnitude = static_cast<std::int64_t>(value >> 1);
  const std::int64_t sign = -static_cast<std::int64_t>(value & 1);  // all ones if negative
  number = (magnitude ^ sign) - sign;
  return true;
}

// The most bytes that reading one segment looks at, from its first: five
// numbers of at most 13 digits each (a 14th is refused unread), and the byte
// after the last. A segment that starts this far before the end is read
// without comparing a byte with the end.
inline constexpr std::size_t kSegmentReach = 5 * 13 + 1;

// Adds `delta` to `running`, which must stay within 0..2^32-1: one test for
// both ends of the range, whose failure is rare.
VORNIK_INLINE bool addDelta(std::int64_t& running, std::int64_t delta, ModelErrorKind& error) noexcept {
  std::int64_t sum = 0;
  const bool overflow = __builtin_add_overflow(running, delta, &sum);
  if (__builtin_expect(overflow | (static_cast<std::uint64_t>(sum) > static_cast<std::uint64_t>(kMaxValue)), 0)) {
    error = overflow || sum > kMaxValue ? ModelErrorKind::ValueTooLarge : ModelErrorKind::NegativeValue;
    return false;
  }
  running = sum;
  return true;
}

// addDelta for a running value known to lie within 0..2^32-1: then the sum
// taken modulo 2^64 is out of range exactly when the true sum is, beyond the
// top when the delta is positive and below 0 when it is negative.
VORNIK_INLINE bool addDeltaInRange(std::int64_t& running, std::int64_t delta, ModelErrorKind& error) noexcept {
  const std::uint64_t sum = static_cast<std::uint64_t>(running) + static_cast<std::uint64_t>(delta);
  if (__builtin_expect(sum > static_cast<std::uint64_t>(kMaxValue), 0)) {
    error = delta > 0 ? ModelErrorKind::ValueTooLarge : ModelErrorKind::NegativeValue;
    return false;
  }
  running = static_cast<std::int64_t>(sum);
  return true;
}

template <bool kAtEnd = true>
VORNIK_INLINE bool atSegmentEnd(const char* p, const char* end) noexcept {
  return (kAtEnd && p == end) || *p == ',' || *p == ';';
}

// The running values a segment moves after its generated column.
enum class Field { Source, OriginalLine, OriginalColumn, Name };

// Reads the number of field `which` and hands it to the sink.
template <bool kAtEnd, class Sink>
VORNIK_INLINE bool readField(const char*& p, const char* end, Sink& sink, Field which, ModelErrorKind& error) {
  std::int64_t delta = 0;
  return readNumber<kAtEnd>(p, end, delta, error) && sink.add(which, delta, error);
}

// Reads the segment at `p` (which is no separator) and hands it to the sink;
// false when the walk stops, the sink told where.
template <bool kAtEnd, class Sink>
VORNIK_INLINE bool readSegment(const char* begin, const char*& p, const char* end, std::int64_t& column, Sink& sink) {
  std::int64_t delta = 0;
  ModelErrorKind error = ModelErrorKind::VlqInvalidDigit;
  if (!readNumber<kAtEnd>(p, end, delta, error) || !sink.moveColumn(column, delta, error)) {
    return sink.fault(error, static_cast<std::size_t>(p - begin));
  }
  std::uint32_t fields = 1;
  if (!atSegmentEnd<kAtEnd>(p, end)) {
    if (!readField<kAtEnd>(p, end, sink, Field::Source, error) ||
        !readField<kAtEnd>(p, end, sink, Field::OriginalLine, error) ||
        !readField<kAtEnd>(p, end, sink, Field::OriginalColumn, error) || !sink.checkSource(error)) {
      return sink.fault(error, static_cast<std::size_t>(p - begin));
    }
    fields = 4;
    // A five-field segment needs no separator: the next byte starts afresh.
    if (!atSegmentEnd<kAtEnd>(p, end)) {
      if (!readField<kAtEnd>(p, end, sink, Field::Name, error) || !sink.checkName(error)) {
        return sink.fault(error, static_cast<std::size_t>(p - begin));
      }
      fields = 5;
    }
  }
  if (!sink.segment(column, fields, error)) return sink.fault(error, static_cast<std::size_t>(p - begin));
  return true;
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
//
// Up to kSegmentReach bytes before the end, nothing is compared with the
// end but once per segment or separator; the rest is read with every check.
// The two loops differ only in that: written as one inlined step taking
// kAtEnd, decoding was 2-6% slower on the corpus texts.
template <class Sink>
VORNIK_INLINE bool walkMappings(std::string_view text, std::int64_t firstColumn, std::int64_t columnOffset,
                                Sink& sink) {
  const char* const begin = text.data();
  const char* p = begin;
  const char* const end = p + text.size();
  const char* const reachable = text.size() > kSegmentReach ? end - kSegmentReach : begin;
  std::int64_t column = firstColumn;
  while (p < reachable) {
    const char c = *p;
    if (c == ',') {
      ++p;
    } else if (c == ';') {
      ++p;
      sink.nextLine();
      column = columnOffset;
    } else if (!readSegment<false>(begin, p, end, column, sink)) {
      return false;
    }
  }
  while (p != end) {
    const char c = *p;
    if (c == ',') {
      ++p;
    } else if (c == ';') {
      ++p;
      sink.nextLine();
      column = columnOffset;
    } else if (!readSegment<true>(begin, p, end, column, sink)) {
      return false;
    }
  }
  return true;
}

}  // namespace vornik::mappings_walk
