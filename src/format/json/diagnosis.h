#pragma once
// Explanations of malformed JSON. The fast reader only learns that something
// is wrong; these functions look again at the bytes from the last position
// known to be good and name the first offending byte. They run on error paths
// only, so they are plain byte-by-byte scans.

#include <cstddef>
#include <optional>
#include <string_view>

#include "format/json/fault.h"

namespace vornik {

// The first offset at or after `at` that is not JSON whitespace (space, tab,
// line feed, carriage return).
std::size_t skipJsonWhitespace(std::string_view text, std::size_t at) noexcept;

// The first encoding fault in `text`: invalid UTF-8, an unescaped control
// character in a string, or a string left open at the end of the text.
std::optional<JsonFault> findEncodingFault(std::string_view text);
// The same for a text known to have one ("malformed JSON" if none is found).
JsonFault explainEncodingFault(std::string_view text);

// Why a string starting with the quote at `quote` could not be unescaped: a bad
// escape, a bad Unicode escape or a surrogate escape without its pair.
JsonFault explainBadString(std::string_view text, std::size_t quote);

// Checks a literal or number token starting at `offset` (`token` is the whole
// token without trailing whitespace). `afterComma` and `closer` (`]` or `}`)
// tell a trailing comma from a missing value.
std::optional<JsonFault> checkScalarToken(std::string_view token, std::size_t offset, bool afterComma, char closer);

// What is wrong after an array element (or after the `[` when `first`); `cursor`
// is the end of the element.
JsonFault explainArrayStep(std::string_view text, std::size_t cursor, bool first);
// What is wrong after an object member (or after the `{` when `first`): the
// comma, the key, or the colon.
JsonFault explainObjectStep(std::string_view text, std::size_t cursor, bool first);

// The fault of an input that ended early.
JsonFault endOfInput(std::string_view text);

}  // namespace vornik
