#pragma once
// What a text that is no source map at all most likely is, said to the
// person who passed it: a file name, or the JavaScript a map belongs to.

#include <string>
#include <string_view>

namespace vornik {

// A hint for a text that failed to read as a map record: "did you pass a
// file name? ..." for one short line that looks like a path, "this looks
// like JavaScript: ..." for code; empty for anything else, a JSON object or
// array in particular (a map with a fault, which the reader's message says).
std::string notAMapHint(std::string_view text);

}  // namespace vornik
