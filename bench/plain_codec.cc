#include "plain_codec.h"

#include <array>

namespace vornik::bench::plain {
namespace {

constexpr std::int64_t kLargest = 4294967295;  // the largest value a field holds

// The class of each byte: a digit's value (0-63), or one of these.
constexpr std::uint8_t kComma = 64;
constexpr std::uint8_t kSemicolon = 65;
constexpr std::uint8_t kNul = 66;  // the end of the text, or a bad digit inside it
constexpr std::uint8_t kBad = 67;

constexpr std::string_view kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::uint8_t, 256> kClass = [] {
  std::array<std::uint8_t, 256> table{};
  table.fill(kBad);
  for (std::size_t i = 0; i < kDigits.size(); ++i)
    table[static_cast<unsigned char>(kDigits[i])] = static_cast<std::uint8_t>(i);
  table[','] = kComma;
  table[';'] = kSemicolon;
  table[0] = kNul;
  return table;
}();

class Decoder {
 public:
  Decoder(const std::string& text, std::size_t sources, std::size_t names)
      : begin_(reinterpret_cast<const unsigned char*>(text.data())),
        end_(begin_ + text.size()),
        sources_(sources),
        names_(names) {}

  Decoded run(Map& out) {
    // A segment takes at least one digit and a separator, except the last.
    const std::size_t most = (static_cast<std::size_t>(end_ - begin_) + 1) / 2;
    if (out.capacity < most) {
      out.segments.reset(new Segment[most]);
      out.capacity = most;
    }
    out.count = 0;
    out.lineStarts.clear();
    out.lineStarts.push_back(0);

    Segment* const segments = out.segments.get();
    std::size_t count = 0;
    const unsigned char* p = begin_;
    std::int64_t column = 0, source = 0, line = 0, originalColumn = 0, name = 0;
    for (;;) {
      std::uint8_t c = kClass[*p];
      if (c < 64) {
        Segment& s = segments[count];
        if (!field(p, column)) break;
        s.column = static_cast<std::uint32_t>(column);
        if (atSegmentEnd(p)) {
          s.source = kNone;
          s.line = 0;
          s.originalColumn = 0;
          s.name = kNone;
          ++count;
          continue;
        }
        if (!field(p, source) || !field(p, line) || !field(p, originalColumn)) break;
        if (static_cast<std::uint64_t>(source) >= sources_) {
          stop(Fault::SourceOutOfRange, p);
          break;
        }
        s.source = static_cast<std::uint32_t>(source);
        s.line = static_cast<std::uint32_t>(line);
        s.originalColumn = static_cast<std::uint32_t>(originalColumn);
        s.name = kNone;
        // A fifth field needs no separator after it: the next byte starts afresh.
        if (!atSegmentEnd(p)) {
          if (!field(p, name)) break;
          if (static_cast<std::uint64_t>(name) >= names_) {
            stop(Fault::NameOutOfRange, p);
            break;
          }
          s.name = static_cast<std::uint32_t>(name);
        }
        ++count;
        continue;
      }
      if (c == kComma) {
        ++p;
      } else if (c == kSemicolon) {
        ++p;
        out.lineStarts.push_back(static_cast<std::uint32_t>(count));
        column = 0;
      } else {
        if (c != kNul || p != end_) stop(Fault::InvalidDigit, p);
        break;
      }
    }
    out.count = count;
    return result_;
  }

 private:
  // A separator or the end of the text. Any other byte starts the next field
  // (and fails there if it is no digit).
  bool atSegmentEnd(const unsigned char* p) const {
    const std::uint8_t c = kClass[*p];
    return c >= 64 && (c <= kSemicolon || (c == kNul && p == end_));
  }

  // Reads one number and adds it to `running`, which must stay in
  // 0..2^32-1.
  bool field(const unsigned char*& p, std::int64_t& running) {
    const std::uint8_t digit = kClass[*p];
    std::int64_t delta;
    if (digit < 32) {
      ++p;
      delta = (digit & 1) ? -static_cast<std::int64_t>(digit >> 1) : static_cast<std::int64_t>(digit >> 1);
    } else if (!longNumber(p, delta)) {
      return false;
    }
    const std::int64_t value = running + delta;  // a long number's delta is clamped: no overflow
    if (static_cast<std::uint64_t>(value) > static_cast<std::uint64_t>(kLargest)) {
      stop(value < 0 ? Fault::Negative : Fault::TooLarge, p);
      return false;
    }
    running = value;
    return true;
  }

  // A number of any length, or a byte that is none: five bits a digit, least
  // significant first, bit 5 saying that another follows, then bit 0 is the
  // sign. A magnitude beyond 2^33 is made 2^33, which moves every running
  // value out of range in the same direction.
  __attribute__((noinline)) bool longNumber(const unsigned char*& p, std::int64_t& delta) {
    std::uint64_t value = 0;
    for (int digits = 1;; ++digits) {
      const std::uint8_t digit = kClass[*p];
      if (digit >= 64) return stop(digit == kNul && p == end_ ? Fault::UnexpectedEnd : Fault::InvalidDigit, p);
      if (digits > 13) return stop(Fault::Overflow, p);
      value += static_cast<std::uint64_t>(digit & 31) << (5 * (digits - 1));  // bits beyond the 64th are lost
      ++p;
      if ((digit & 32) == 0) break;
    }
    std::uint64_t magnitude = value >> 1;
    if (magnitude > (std::uint64_t{1} << 33)) magnitude = std::uint64_t{1} << 33;
    delta = (value & 1) ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
  }

  bool stop(Fault fault, const unsigned char* at) {
    result_ = {fault, static_cast<std::size_t>(at - begin_)};
    return false;
  }

  const unsigned char* const begin_;
  const unsigned char* const end_;
  const std::size_t sources_, names_;
  Decoded result_;
};

// Writes one number at `out`, the sign in bit 0. Signs change too often to
// be predicted, and one or two digits (most numbers) are written with no
// branch on which: both bytes are stored and the cursor moves by one or two.
char* put(char* out, std::int64_t value) {
  const std::uint64_t sign = static_cast<std::uint64_t>(value >> 63);  // all ones if negative
  std::uint64_t vlq = (((static_cast<std::uint64_t>(value) ^ sign) - sign) << 1) | (sign & 1);
  if (vlq < 1024) {
    const std::uint64_t more = vlq >= 32;
    out[0] = kDigits[(vlq & 31) | (more << 5)];
    out[1] = kDigits[vlq >> 5];
    return out + 1 + more;
  }
  do {
    std::uint64_t digit = vlq & 31;
    vlq >>= 5;
    if (vlq != 0) digit |= 32;
    *out++ = kDigits[digit];
  } while (vlq != 0);
  return out;
}

}  // namespace

Decoded decode(const std::string& text, std::size_t sources, std::size_t names, Map& out) {
  return Decoder(text, sources, names).run(out);
}

void encode(const Map& map, Encoded& out) {
  // Seven digits hold a difference of two 32-bit values; five of them and a
  // separator is the most a segment takes (and put's spare byte fits in it).
  const std::size_t lines = map.lineStarts.size();
  const std::size_t most = map.count * 36 + lines + 1;
  if (out.capacity < most) {
    out.bytes.reset(new char[most]);
    out.capacity = most;
  }
  char* o = out.bytes.get();
  const Segment* const segments = map.segments.get();
  std::int64_t source = 0, line = 0, originalColumn = 0, name = 0;
  for (std::size_t l = 0; l < lines; ++l) {
    if (l != 0) *o++ = ';';
    const std::size_t first = map.lineStarts[l];
    const std::size_t last = l + 1 < lines ? map.lineStarts[l + 1] : map.count;
    std::int64_t column = 0;
    for (std::size_t i = first; i < last; ++i) {
      const Segment s = segments[i];
      if (i != first) *o++ = ',';
      o = put(o, s.column - column);
      column = s.column;
      if (s.source == kNone) continue;
      o = put(o, s.source - source);
      o = put(o, s.line - line);
      o = put(o, s.originalColumn - originalColumn);
      source = s.source;
      line = s.line;
      originalColumn = s.originalColumn;
      if (s.name == kNone) continue;
      o = put(o, s.name - name);
      name = s.name;
    }
  }
  out.size = static_cast<std::size_t>(o - out.bytes.get());
}

}  // namespace vornik::bench::plain
