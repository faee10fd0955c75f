#pragma once
// JsonNumber: what a JSON number token says, checked against the RFC 8259 grammar
//   -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?

#include <cstdint>
#include <string_view>

namespace vornik {

struct JsonNumber {
  bool valid = false;           // the token follows the grammar
  bool integral = false;        // no fraction and no exponent
  bool negative = false;        // written with a leading minus
  bool fitsU64 = false;         // integral and its magnitude is below 2^64
  std::uint64_t magnitude = 0;  // absolute value, when fitsU64
};

// Reads `token` (the whole token, no surrounding whitespace).
JsonNumber scanJsonNumber(std::string_view token) noexcept;

}  // namespace vornik
