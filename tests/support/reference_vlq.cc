#include "reference_vlq.h"

#include <string_view>

namespace vornik::testing_support {
namespace {

constexpr std::string_view kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::int64_t kLargest = 4294967295;  // the largest value a field holds

// The value of a Base64 digit, or -1 for any other byte.
int digitValue(char c) {
  const std::size_t at = kDigits.find(c);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

bool atSegmentEnd(std::string_view text, std::size_t at) {
  return at == text.size() || text[at] == ',' || text[at] == ';';
}

// Reads a text from left to right, keeping where it is and the running values.
class Reader {
 public:
  Reader(std::string_view text, const ReferenceLimits& limits) : text_(text), limits_(limits) {}

  ReferenceDecoded read() {
    out_.lines.emplace_back();
    column_ = limits_.startColumn;
    while (at_ < text_.size()) {
      if (text_[at_] == ',') {
        ++at_;
      } else if (text_[at_] == ';') {
        ++at_;
        out_.lines.emplace_back();
        column_ = limits_.startColumn;
      } else if (!readSegment()) {
        return out_;
      }
    }
    return out_;
  }

 private:
  // One number: five bits a digit, least significant first, bit 5 of each
  // digit saying that another follows; then bit 0 is the sign.
  bool readNumber(std::int64_t& number) {
    std::uint64_t value = 0;
    for (int digits = 1;; ++digits) {
      if (at_ == text_.size()) return fail(ReferenceFault::UnexpectedEnd);
      const int digit = digitValue(text_[at_]);
      if (digit < 0) return fail(ReferenceFault::InvalidDigit);
      if (digits > 13) return fail(ReferenceFault::Overflow);
      // Bits beyond the 64th are lost.
      value += static_cast<std::uint64_t>(digit & 31) << (5 * (digits - 1));
      ++at_;
      if ((digit & 32) == 0) break;
    }
    const auto magnitude = static_cast<std::int64_t>(value >> 1);
    number = (value & 1) ? -magnitude : magnitude;
    return true;
  }

  // Reads a number and adds it to `running`, which must stay in 0..2^32-1.
  bool readDelta(std::int64_t& running) {
    std::int64_t delta = 0;
    if (!readNumber(delta)) return false;
    if (__builtin_add_overflow(running, delta, &running) || running > kLargest) {
      return fail(ReferenceFault::TooLarge);
    }
    if (running < 0) return fail(ReferenceFault::Negative);
    return true;
  }

  bool readSegment() {
    ReferenceSegment segment;
    if (!readDelta(column_)) return false;
    segment.generatedColumn = column_;
    if (!atSegmentEnd(text_, at_)) {
      if (!readDelta(source_) || !readDelta(originalLine_) || !readDelta(originalColumn_)) return false;
      if (static_cast<std::uint64_t>(source_) >= limits_.sources) return fail(ReferenceFault::SourceOutOfRange);
      segment.fields = 4;
      segment.source = source_;
      segment.originalLine = originalLine_;
      segment.originalColumn = originalColumn_;
      // A segment of five fields needs no separator after it.
      if (!atSegmentEnd(text_, at_)) {
        if (!readDelta(name_)) return false;
        if (static_cast<std::uint64_t>(name_) >= limits_.names) return fail(ReferenceFault::NameOutOfRange);
        segment.fields = 5;
        segment.name = name_;
      }
    }
    out_.lines.back().push_back(segment);
    return true;
  }

  bool fail(ReferenceFault fault) {
    out_.fault = fault;
    out_.offset = at_;
    return false;
  }

  std::string_view text_;
  ReferenceLimits limits_;
  std::size_t at_ = 0;
  std::int64_t column_ = 0, source_ = 0, originalLine_ = 0, originalColumn_ = 0, name_ = 0;
  ReferenceDecoded out_;
};

}  // namespace

void appendVlq(std::string& out, std::int64_t value) {
  // The magnitude shifted left by one, the sign in bit 0.
  const std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::uint64_t rest = magnitude * 2 + (value < 0 ? 1 : 0);
  do {
    std::uint64_t digit = rest & 31;
    rest >>= 5;
    if (rest != 0) digit |= 32;
    out += kDigits[digit];
  } while (rest != 0);
}

std::string vlq(std::int64_t value) {
  std::string out;
  appendVlq(out, value);
  return out;
}

ReferenceDecoded referenceDecode(std::string_view text, const ReferenceLimits& limits) {
  return Reader(text, limits).read();
}

std::string referenceEncode(const ReferenceLines& lines) {
  std::string out;
  std::int64_t source = 0, originalLine = 0, originalColumn = 0, name = 0;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    if (l != 0) out += ';';
    std::int64_t column = 0;
    for (std::size_t s = 0; s < lines[l].size(); ++s) {
      const ReferenceSegment& segment = lines[l][s];
      if (s != 0) out += ',';
      appendVlq(out, segment.generatedColumn - column);
      column = segment.generatedColumn;
      if (segment.fields < 4) continue;
      appendVlq(out, segment.source - source);
      appendVlq(out, segment.originalLine - originalLine);
      appendVlq(out, segment.originalColumn - originalColumn);
      source = segment.source;
      originalLine = segment.originalLine;
      originalColumn = segment.originalColumn;
      if (segment.fields < 5) continue;
      appendVlq(out, segment.name - name);
      name = segment.name;
    }
  }
  return out;
}

}  // namespace vornik::testing_support
