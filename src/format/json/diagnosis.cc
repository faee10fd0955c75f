/*
 * Turns a position in malformed JSON into a message and an offset. explainArrayStep and
 * explainObjectStep start from the end of the last good element or member, pass the separator with
 * passSeparator, and hand the place where a value should start to explainValueAt, which turns to
 * explainBadString for strings and to checkScalarToken for literals and numbers. findEncodingFault
 * works apart from these and scans the whole text from its start. Nothing is kept between calls,
 * and a cause that can't be pinned down ends in a general message such as "malformed JSON".
 */
#include "format/json/diagnosis.h"

#include <string>

#include "base/size_limits.h"
#include "format/json/number.h"

namespace vornik {
namespace {

bool isJsonWhitespace(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isContinuation(unsigned char c) noexcept { return (c & 0xC0) == 0x80; }

// Length of the valid UTF-8 sequence starting at `i` (whose first byte is not
// ASCII), or 0 when it is not valid: overlong forms, surrogates and code
// points above U+10FFFF are rejected.
std::size_t utf8SequenceLength(std::string_view text, std::size_t i) noexcept {
  // Reads past the end give 0, which is below every allowed range, so a sequence cut off by the
  // end of the text is rejected without a length check of its own.
  auto byte = [&](std::size_t k) -> unsigned char {
    return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
  };
  const unsigned char c = byte(0);
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  std::size_t length = 0;
  // C0 and C1 could only begin overlong forms, 80 to BF are continuation bytes, and F5 and up
  // would pass U+10FFFF, so all of these fall through to the final return of 0.
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    // E0 followed by less than A0 would encode a code point below U+0800, which fits in two bytes.
    // ED followed by more than 9F would encode a surrogate.
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    // F0 followed by less than 90 would encode a code point below U+10000, and F4 followed by more
    // than 8F one above U+10FFFF.
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (byte(1) < lo || byte(1) > hi) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (!isContinuation(byte(k))) return 0;
  }
  return length;
}

std::string hexByte(unsigned char c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  return {kHex[c >> 4], kHex[c & 0xF]};
}

// The value of a hexadecimal digit, or -1.
int hexValue(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of the `\uXXXX` escape at `i`, or -1 when it is not one.
long unicodeEscapeAt(std::string_view text, std::size_t i) noexcept {
  // The size test comes first because it covers the backslash, the `u` and the four digits read
  // below.
  if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') return -1;
  long value = 0;
  for (std::size_t k = i + 2; k < i + 6; ++k) {
    const int digit = hexValue(text[k]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

// The offset just past the string whose quote is at `quote`, or npos.
std::size_t endOfString(std::string_view text, std::size_t quote) noexcept {
  for (std::size_t i = quote + 1; i < text.size(); ++i) {
    // The byte after a backslash is stepped over, so `\"` does not end the string. Whether the
    // escape is a valid one is not checked here.
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '"') {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

std::string shownToken(std::string_view token) {
  if (token.size() <= kMaxShownTokenBytes) return std::string(token);
  // The cut moves back while the first dropped byte is a continuation byte, so the message never
  // ends in half a character.
  std::size_t end = kMaxShownTokenBytes;
  while (end > 0 && isContinuation(static_cast<unsigned char>(token[end]))) --end;
  return std::string(token.substr(0, end)) + "…";
}

// A scalar token as simdjson delimits it: up to whitespace or a structural
// character.
std::string_view tokenAt(std::string_view text, std::size_t at) noexcept {
  std::size_t end = at;
  while (end < text.size()) {
    const char c = text[end];
    if (isJsonWhitespace(c) || c == ',' || c == ':' || c == '[' || c == ']' || c == '{' || c == '}' || c == '"') {
      break;
    }
    ++end;
  }
  return text.substr(at, end - at);
}

// What is wrong with the value that should start at `at`.
JsonFault explainValueAt(std::string_view text, std::size_t at, bool afterComma, char closer) {
  if (at >= text.size()) return endOfInput(text);
  if (text[at] == '"') {
    // An unclosed string is reported before its escapes are looked at, so explainBadString is
    // reached only with a string that has its closing quote.
    if (endOfString(text, at) == std::string_view::npos) {
      return {"unexpected end of input in a string", text.size()};
    }
    return explainBadString(text, at);
  }
  if (text[at] != '{' && text[at] != '[') {
    if (auto fault = checkScalarToken(tokenAt(text, at), at, afterComma, closer)) return *fault;
  }
  return {"malformed JSON", at};
}

}  // namespace

// Gives text.size() when only whitespace is left, so callers compare the result with the size
// before they read a byte there.
std::size_t skipJsonWhitespace(std::string_view text, std::size_t at) noexcept {
  while (at < text.size() && isJsonWhitespace(text[at])) ++at;
  return at;
}

JsonFault endOfInput(std::string_view text) { return {"unexpected end of input", text.size()}; }

std::optional<JsonFault> findEncodingFault(std::string_view text) {
  // Correct only when the scan begins outside a string, hence at the start of the text: each
  // unescaped quote flips this state.
  bool inString = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const std::size_t length = utf8SequenceLength(text, i);
      if (length == 0) return JsonFault{"invalid UTF-8 byte 0x" + hexByte(c), i};
      i += length;
      continue;
    }
    if (inString) {
      if (c == '"') {
        inString = false;
      } else if (c < 0x20) {
        return JsonFault{"unescaped control character U+00" + hexByte(c) + " in a string", i};
      } else if (c == '\\' && i + 1 < text.size()) {
        // Step over an escaped ASCII byte; anything else is checked as usual.
        const auto next = static_cast<unsigned char>(text[i + 1]);
        if (next < 0x20) return JsonFault{"unescaped control character U+00" + hexByte(next) + " in a string", i + 1};
        // Without this step the quote in `"a\"b"` would close the string early. A byte of 0x80 or
        // more is left for the next round, which checks it as UTF-8.
        if (next < 0x80) ++i;
      }
    } else if (c == '"') {
      inString = true;
    }
    ++i;
  }
  if (inString) return JsonFault{"unexpected end of input in a string", text.size()};
  return std::nullopt;
}

JsonFault explainEncodingFault(std::string_view text) {
  return findEncodingFault(text).value_or(JsonFault{"malformed JSON", 0});
}

JsonFault explainBadString(std::string_view text, std::size_t quote) {
  std::size_t i = quote + 1;
  while (i < text.size() && text[i] != '"') {
    if (text[i] != '\\') {
      ++i;
      continue;
    }
    if (i + 1 >= text.size()) break;
    const char escaped = text[i + 1];
    switch (escaped) {
      case '"':
      case '\\':
      case '/':
      case 'b':
      case 'f':
      case 'n':
      case 'r':
      case 't': i += 2; continue;
      case 'u': break;
      default:
        // Only printable ASCII is quoted in the message, since a control character or a lone byte
        // of a longer UTF-8 sequence would garble it.
        if (escaped > 0x20 && escaped < 0x7F) {
          return {std::string("invalid escape `\\") + escaped + "` in a string", i};
        }
        return {"invalid escape in a string", i};
    }
    const long unit = unicodeEscapeAt(text, i);
    if (unit < 0) return {"invalid Unicode escape in a string", i};
    const std::string written(text.substr(i, 6));
    // A low surrogate met here has no high one before it, because a proper pair is consumed whole
    // below.
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return {"unpaired surrogate `" + written + "` in a string", i};
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      const long low = unicodeEscapeAt(text, i + 6);
      if (low < 0xDC00 || low > 0xDFFF) {
        return {"unpaired surrogate `" + written + "` in a string", i};
      }
      i += 12;
      continue;
    }
    i += 6;
  }
  if (i >= text.size()) return {"unexpected end of input in a string", text.size()};
  return {"invalid string", quote};
}

std::optional<JsonFault> checkScalarToken(std::string_view token, std::size_t offset, bool afterComma, char closer) {
  if (token.empty()) return JsonFault{"expected a JSON value", offset};
  const char c = token.front();
  // The first byte decides which kind of token was meant: `nul` is an invalid literal and `01` an
  // invalid number, while `+1` begins neither and is reported as a missing value.
  if (c == 't' || c == 'f' || c == 'n') {
    if (token == "true" || token == "false" || token == "null") return std::nullopt;
    return JsonFault{"invalid literal `" + shownToken(token) + "`", offset};
  }
  if (c == '-' || (c >= '0' && c <= '9')) {
    if (scanJsonNumber(token).valid) return std::nullopt;
    return JsonFault{"invalid number `" + shownToken(token) + "`", offset};
  }
  if (afterComma && c == closer) {
    return JsonFault{std::string("trailing comma before `") + closer + "`", offset};
  }
  return JsonFault{"expected a JSON value", offset};
}

namespace {

// Moves `p` from `cursor` past the comma that must come before every element
// or member but the first, and the whitespace around it; or names what is
// there instead.
std::optional<JsonFault> passSeparator(std::string_view text, std::size_t cursor, bool first, const char* expected,
                                       std::size_t& p) {
  // With the text `[1 , 2]` and `cursor` at 2, just past the 1, `p` moves to the comma at 3 and
  // then to the 2 at offset 5.
  p = skipJsonWhitespace(text, cursor);
  if (first) return std::nullopt;
  if (p >= text.size()) return endOfInput(text);
  if (text[p] != ',') return JsonFault{expected, p};
  p = skipJsonWhitespace(text, p + 1);
  return std::nullopt;
}

}  // namespace

JsonFault explainArrayStep(std::string_view text, std::size_t cursor, bool first) {
  std::size_t p = 0;
  if (auto fault = passSeparator(text, cursor, first, "expected `,` or `]` after an array element", p)) return *fault;
  return explainValueAt(text, p, !first, ']');
}

JsonFault explainObjectStep(std::string_view text, std::size_t cursor, bool first) {
  std::size_t p = 0;
  if (auto fault = passSeparator(text, cursor, first, "expected `,` or `}` after an object member", p)) return *fault;
  // Tested only after a comma; a `}` met when `first` is set gets the message about a string key
  // instead.
  if (!first && p < text.size() && text[p] == '}') return {"trailing comma before `}`", p};
  if (p >= text.size()) return endOfInput(text);
  if (text[p] != '"') return {"expected a string key", p};
  const std::size_t afterKey = endOfString(text, p);
  if (afterKey == std::string_view::npos) return {"unexpected end of input in a string", text.size()};
  p = skipJsonWhitespace(text, afterKey);
  if (p >= text.size()) return endOfInput(text);
  if (text[p] != ':') return {"expected `:` after an object key", p};
  // `afterComma` is false because a colon, not a comma, comes right before this value.
  return explainValueAt(text, skipJsonWhitespace(text, p + 1), false, '}');
}

}  // namespace vornik
