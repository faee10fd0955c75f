#pragma once
// How error messages describe a JSON value that was found where another kind
// was expected: "null", "boolean `true`", "integer `5`", "floating point `1.5`",
// "string \"x\"", "sequence" (an array), "map" (an object).

#include <cstdint>
#include <string>
#include <string_view>

namespace vornik {

inline constexpr std::string_view kSequenceDescription = "sequence";
inline constexpr std::string_view kMapDescription = "map";

// A literal or number token that has been checked to be valid JSON. Integers
// from -2^63 to 2^64-1 read "integer `N`" in plain decimal (minus zero is 0);
// every other number reads "floating point `...`" as written.
std::string describeScalar(std::string_view token);
// A string value (unescaped), quoted and escaped JSON-style; a long one is cut
// after its first bytes and marked with "…".
std::string describeString(std::string_view value);
// "integer `N`" for a non-negative integer.
std::string describeInteger(std::uint64_t value);

}  // namespace vornik
