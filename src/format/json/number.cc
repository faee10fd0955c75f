/*
 * Checks a number token against the grammar in one pass from left to right, then works out the
 * magnitude of integers. Each early return leaves the fields not yet set at false or zero, so
 * `valid` must be read first.
 */
#include "format/json/number.h"

namespace vornik {
namespace {

bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// Advances `i` past a run of digits; false when there is none.
bool skipDigits(std::string_view token, std::size_t& i) noexcept {
  const std::size_t start = i;
  while (i < token.size() && isDigit(token[i])) ++i;
  return i > start;
}

}  // namespace

JsonNumber scanJsonNumber(std::string_view token) noexcept {
  JsonNumber number;
  std::size_t i = 0;
  if (i < token.size() && token[i] == '-') {
    number.negative = true;
    ++i;
  }
  const std::size_t intStart = i;
  if (i < token.size() && token[i] == '0') {
    ++i;  // a leading zero stands alone
  } else if (!skipDigits(token, i)) {
    return number;
  }
  const std::string_view intDigits = token.substr(intStart, i - intStart);

  bool integral = true;
  if (i < token.size() && token[i] == '.') {
    ++i;
    if (!skipDigits(token, i)) return number;
    integral = false;
  }
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    if (!skipDigits(token, i)) return number;
    integral = false;
  }
  // Leftover bytes make the token invalid: in `01` the scan stops after the 0.
  if (i != token.size()) return number;

  number.valid = true;
  number.integral = integral;
  if (!integral) return number;
  std::uint64_t value = 0;
  for (char c : intDigits) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, so `value` can't wrap. With 1844674407370955161 read so far, a
    // final 5 still fits and a 6 does not.
    if (value > (UINT64_MAX - digit) / 10) return number;  // 2^64 or more
    value = value * 10 + digit;
  }
  number.fitsU64 = true;
  number.magnitude = value;
  return number;
}

}  // namespace vornik
