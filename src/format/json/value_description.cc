/*
 * Builds the short phrases that name a JSON value in an error message. Scalars are sorted by their
 * token, with numbers going through scanJsonNumber to tell integers from the rest. Long tokens and
 * strings are cut by the same helper, which keeps UTF-8 characters whole.
 */
#include "format/json/value_description.h"

#include <cstdint>

#include "base/size_limits.h"
#include "format/json/number.h"

namespace vornik {
namespace {

constexpr std::string_view kEllipsis = "…";

// Length of the longest prefix of `text` of at most `limit` bytes that does not
// split a UTF-8 character.
std::size_t utf8Prefix(std::string_view text, std::size_t limit) noexcept {
  if (text.size() <= limit) return text.size();
  // text[end] is the first byte left out; if it is a continuation byte, the cut moves back to that
  // character's lead byte. With limit 4, "abc€" is cut to "abc".
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return end;
}

std::string quoted(std::string_view kind, std::string_view token) {
  std::string out(kind);
  out += " `";
  const std::size_t shown = utf8Prefix(token, kMaxShownValueBytes);
  out += token.substr(0, shown);
  if (shown < token.size()) out += kEllipsis;
  out += '`';
  return out;
}

}  // namespace

std::string describeInteger(std::uint64_t value) { return "integer `" + std::to_string(value) + "`"; }

std::string describeScalar(std::string_view token) {
  if (token == "null") return "null";
  if (token == "true" || token == "false") return quoted("boolean", token);
  const JsonNumber number = scanJsonNumber(token);
  if (number.fitsU64) {
    // The token -0 takes this path too and reads "integer `0`".
    if (!number.negative || number.magnitude == 0) return describeInteger(number.magnitude);
    // A negative magnitude of 2^63 still fits; one more falls through to the floating point
    // wording.
    if (number.magnitude <= std::uint64_t{1} << 63) {
      return "integer `-" + std::to_string(number.magnitude) + "`";
    }
  }
  return quoted("floating point", token);
}

std::string describeString(std::string_view value) {
  static constexpr char kHex[] = "0123456789abcdef";
  // The cut is made before escaping, so the limit counts unescaped bytes and no escape is split.
  const std::size_t shown = utf8Prefix(value, kMaxShownValueBytes);
  std::string out = "string \"";
  for (char c : value.substr(0, shown)) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // The cast keeps UTF-8 bytes from 0x80 up out of this branch where char is signed.
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "\\u00";
          out += kHex[(c >> 4) & 0xF];
          out += kHex[c & 0xF];
        } else {
          out += c;
        }
    }
  }
  if (shown < value.size()) out += kEllipsis;
  out += '"';
  return out;
}

}  // namespace vornik
