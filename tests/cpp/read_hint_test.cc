/*
 * Checks two steps that turn a failed read of a source map into words a user can act on. A table
 * of texts goes through notAMapHint, which answers with a hint about paths, a hint about code, or
 * an empty string when neither fits. The other test builds ReadError values by hand and compares
 * the whole detail that toMapError makes of them, so it depends on no parser.
 */
#include "format/read_hint.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "format/map_error.h"

namespace vornik {
namespace {

struct HintCase {
  const char* what;
  std::string text;
  std::string startsWith;  // empty: no hint
};
// gtest finds this by argument-dependent lookup, so it must stay in the namespace of HintCase;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const HintCase& c, std::ostream* os) { *os << c.what; }

class NotAMapHint : public testing::TestWithParam<HintCase> {};

TEST_P(NotAMapHint, SaysWhatTheTextLooksLike) {
  const HintCase& c = GetParam();
  const std::string hint = notAMapHint(c.text);
  if (c.startsWith.empty()) {
    EXPECT_EQ(hint, "");
  } else {
    // Only the start is compared, so the rest of a hint may change freely; substr cuts at the end
    // of a shorter hint instead of throwing.
    EXPECT_EQ(hint.substr(0, c.startsWith.size()), c.startsWith) << hint;
  }
}

const std::string kPath = "did you pass a file name?";
const std::string kCode = "this looks like JavaScript";

INSTANTIATE_TEST_SUITE_P(
    Cases, NotAMapHint,
    testing::Values(HintCase{"a relative path", "dist/app.js.map", kPath},
                    HintCase{"a Windows path, with a line feed after it", "C:\\app\\dist\\a.map\n", kPath},
                    HintCase{"a file name alone", "app.js.map", kPath},
                    HintCase{"a word that names no file", "mappings", ""},
                    HintCase{"a strict-mode module", "\"use strict\";\nexports.a = 1;\n", kCode},
                    HintCase{"minified code", "!function(){var a=1}();", kCode},
                    HintCase{"an ES module after a byte order mark", "\xEF\xBB\xBFimport { a } from './a.js';", kCode},
                    HintCase{"any text that names its map", "x = 1\n//# sourceMappingURL=x.js.map", kCode},
                    HintCase{"a map with a fault", "{\"mappings\": AAAA}", ""},
                    HintCase{"an array form with a fault", "[\"AAAA\"", ""}, HintCase{"a JSON string", "\"abc\"", ""},
                    HintCase{"an empty text", "", ""}));

TEST(ReadErrorAsMapError, NamesNoRecordTypeAndAddsTheHint) {
  const ReadError record{"invalid type: string \"x\", expected struct VlqMap", 1, 1, ""};
  EXPECT_EQ(toMapError(3, record).detail,
            "input map 3: invalid type: string \"x\", expected a source map, a JSON object at line 1 column 1");
  // The longer phrase needs its own wording: replacing `struct VlqMap` alone would leave `with 6
  // elements` behind.
  const ReadError array{"invalid length 2, expected struct VlqMap with 6 elements", 1, 9, ""};
  EXPECT_EQ(toMapError(0, array).detail,
            "input map 0: invalid length 2, expected a map array of 6 elements, [mappings, sources, sourcesContent, "
            "names, lineOffset, columnOffset] at line 1 column 9");
  // A map known by name is quoted instead of numbered, and brackets appear only for a hint that is
  // not empty.
  const ReadError hinted{"expected a JSON value", 1, 1, "did you pass a file name?"};
  EXPECT_EQ(toMapError(std::string("a.js"), hinted).detail,
            "map of `a.js`: expected a JSON value at line 1 column 1 (did you pass a file name?)");
}

}  // namespace
}  // namespace vornik
