#pragma once
// Writing Base64 VLQ numbers of any size, for tests and benchmarks that build
// mappings texts by hand.

#include <cstdint>
#include <string>

namespace vornik::testing_support {

inline void appendVlq(std::string& out, std::int64_t value) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::uint64_t v = value < 0 ? (static_cast<std::uint64_t>(-value) << 1) | 1 : static_cast<std::uint64_t>(value) << 1;
  do {
    std::uint64_t digit = v & 31;
    v >>= 5;
    if (v) digit |= 32;
    out += kDigits[digit];
  } while (v);
}

inline std::string vlq(std::int64_t value) {
  std::string out;
  appendVlq(out, value);
  return out;
}

}  // namespace vornik::testing_support
