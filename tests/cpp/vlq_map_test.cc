/*
 * Tests reading a JSON text into a VlqMap, both what the record holds and the message and position
 * given when a text is refused. Two tables drive the larger part: their test bodies run a text
 * through the kernels that runnableJsonKernels lists and want the same outcome from each. Records
 * are first turned by plain into a Record of ordinary strings, which can be written as a literal
 * and compared by value. The single tests after the tables use readVlqMap, without naming a
 * kernel, and look at what a value cannot show: which buffer a text lies in and whether it
 * outlives the input.
 */
#include "format/vlq_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/size_limits.h"
#include "format/json/kernels.h"

namespace vornik {
namespace {

using OptionalTexts = std::optional<std::vector<std::optional<std::string>>>;

// The record a text should read as, with plain strings.
struct Record {
  // The defaults let a case name just the fields it cares about. An expected record of {} means
  // empty mappings and the other five fields absent.
  std::string mappings = {};
  OptionalTexts sources = {};
  OptionalTexts sourcesContent = {};
  std::optional<std::vector<std::string>> names = {};
  std::optional<std::int64_t> lineOffset = {};
  std::optional<std::int64_t> columnOffset = {};

  // Comparing optionals keeps an absent list apart from an empty one: names given as [] must come
  // back as a list without entries, while null or a left-out key must come back as nullopt.
  friend bool operator==(const Record&, const Record&) = default;
};

// Keeps the two kinds of absence apart: a missing list gives nullopt as a whole, and a null entry
// stays in its place as nullopt, so the positions of the entries after it do not shift.
OptionalTexts plain(const std::optional<std::vector<std::optional<Text>>>& texts) {
  if (!texts) return std::nullopt;
  std::vector<std::optional<std::string>> out;
  for (const auto& text : *texts) {
    // The first arm is wrapped in an optional by hand because a plain string and nullopt have no
    // common type for the conditional operator.
    out.push_back(text ? std::optional<std::string>(std::string(text->view())) : std::nullopt);
  }
  return out;
}

// Converts a whole record. The names are filled in afterwards because their entries cannot be
// null, so the overload for lists of optional texts does not fit them.
Record plain(const VlqMap& map) {
  Record record{std::string(map.mappings.view()),
                plain(map.sources),
                plain(map.sourcesContent),
                std::nullopt,
                map.lineOffset,
                map.columnOffset};
  if (map.names) {
    // Makes the list present before anything is added, so an empty list of names does not end up
    // as an absent one.
    record.names.emplace();
    for (const Text& name : *map.names) record.names->emplace_back(name.view());
  }
  return record;
}

// GoogleTest finds this function through the namespace of Record and calls it to describe a record
// when a comparison fails.
void PrintTo(const Record& r, std::ostream* os) {
  *os << "{mappings \"" << r.mappings << "\", sources " << (r.sources ? r.sources->size() : -1) << ", sourcesContent "
      << (r.sourcesContent ? r.sourcesContent->size() : -1) << ", names " << (r.names ? r.names->size() : -1)
      << ", lineOffset " << (r.lineOffset ? std::to_string(*r.lineOffset) : "absent") << ", columnOffset "
      << (r.columnOffset ? std::to_string(*r.columnOffset) : "absent") << "}";
}

// The input is a temporary that is gone when this returns, so callers look only at what the result
// itself keeps.
Result<VlqMap, ReadError> read(std::string_view json) { return readVlqMap(InputText::copyOf(json)); }

// Opens depth arrays inside one another and closes them again: nested(3) is [[[]]], and nested(0)
// is the empty string.
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// ---- Texts that read as a record ----

struct ReadCase {
  // Ends up in the name of the generated test, where GoogleTest takes only letters, digits and
  // underscores and wants no name twice in a table.
  const char* name;
  std::string json;
  Record record;
};

// Holds no state. It exists to tie the table of ReadCase values to the test body below.
class ReadsRecord : public testing::TestWithParam<ReadCase> {};

// Every kernel that this processor runs reads each text alike.
TEST_P(ReadsRecord, AsExpected) {
  // One input serves all the kernels, so a difference between them cannot come from different
  // bytes.
  const InputText input = InputText::copyOf(GetParam().json);
  for (JsonKernel kernel : runnableJsonKernels()) {
    // Adds the kernel's name to failures in this turn of the loop. Without it a failure would show
    // the case but not which kernel read it differently.
    SCOPED_TRACE(jsonKernelName(kernel));
    const auto result = readVlqMapWith(kernel, input);
    // Must stop the test here on failure, because the next line takes the value out of the result.
    ASSERT_TRUE(result.ok()) << result.error().message << " at " << result.error().line << ":" << result.error().column;
    EXPECT_EQ(plain(result.value()), GetParam().record);
  }
}

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// Only mappings is required. In the object form the other fields may be left out or null, while
// the array form needs all six elements, with null for an absent one. The nesting case uses
// kMaxJsonDepth - 1 arrays because the object around them is itself one level. The string with é,
// 😀 and a zero byte is built with its length, 2 + 4 + 1 = 7 bytes, since a plain C string would
// end at the zero.
INSTANTIATE_TEST_SUITE_P(
    VlqMap, ReadsRecord,
    testing::Values(
        ReadCase{"OnlyEmptyMappings", R"({"mappings":""})", {}},
        ReadCase{"KeyWithUnicodeEscape", R"({"m\u0061ppings":"AAAA"})", {.mappings = "AAAA"}},
        ReadCase{"RevisionThreeKeysAndNestedUnknownKeyDropped",
                 R"({"version":3,"file":"out.js","sourceRoot":"","mappings":"",)"
                 R"("x_extra":[1,{"a":[true,false,null,-0.5e+10]},[[]],{},"\u00e9\ud83d\ude00"]})",
                 {}},
        ReadCase{"UnknownKeysRepeatFreely", R"({"x":1,"x":[2],"Mappings":3,"mappings":"A"})", {.mappings = "A"}},
        ReadCase{"NullSourceEntryIsAbsent",
                 R"({"mappings":"","sources":["a.js",null]})",
                 {.sources = std::vector<std::optional<std::string>>{"a.js", std::nullopt}}},
        ReadCase{"ArrayFormWithFiveNulls", R"(["AAAA",null,null,null,null,null])", {.mappings = "AAAA"}},
        ReadCase{"ArrayFormWithEveryField",
                 R"(["A;B",["a.js"],["x"],["n1","n2"],3,-4])",
                 {"A;B", std::vector<std::optional<std::string>>{"a.js"}, std::vector<std::optional<std::string>>{"x"},
                  std::vector<std::string>{"n1", "n2"}, 3, -4}},
        ReadCase{"EveryFieldInAnyOrder",
                 R"({"columnOffset":7,"names":[],"sourcesContent":[null,"b"],)"
                 R"("lineOffset":2,"sources":["a","b"],"mappings":"AACA"})",
                 {"AACA", std::vector<std::optional<std::string>>{"a", "b"},
                  std::vector<std::optional<std::string>>{std::nullopt, "b"}, std::vector<std::string>{}, 2, 7}},
        ReadCase{"NullOptionalFieldsAreAbsent",
                 R"({"mappings":"","sources":null,"sourcesContent":null,"names":null,)"
                 R"("lineOffset":null,"columnOffset":null})",
                 {}},
        ReadCase{"WhitespaceEverywhere",
                 " \t\r\n{ \"mappings\" :\n\"A\" , \"lineOffset\" : 1 }\r\n ",
                 {.mappings = "A", .lineOffset = 1}},
        ReadCase{"EscapesResolvedInValues",
                 R"({"mappings":"\u0041\/","names":["a\"b\\c\n\t\b\f\r","\u00e9\ud83d\ude00\u0000"]})",
                 {.mappings = "A/", .names = std::vector<std::string>{"a\"b\\c\n\t\b\f\r", std::string("é😀\0", 7)}}},
        ReadCase{"NegativeLineOffset", R"({"mappings":"","lineOffset":-5})", {.lineOffset = -5}},
        ReadCase{"SmallestOffset", R"({"mappings":"","lineOffset":-9223372036854775808})", {.lineOffset = kMin}},
        ReadCase{"LargestOffset", R"({"mappings":"","columnOffset":9223372036854775807})", {.columnOffset = kMax}},
        ReadCase{"MinusZeroOffsetIsZero",
                 R"({"mappings":"","lineOffset":-0,"columnOffset":0})",
                 {.lineOffset = 0, .columnOffset = 0}},
        ReadCase{"NestingLimitReachedInDroppedValue", R"({"mappings":"","x":)" + nested(kMaxJsonDepth - 1) + "}", {}},
        ReadCase{"DroppedNumbersBeyondEveryRange",
                 R"({"mappings":"","x":[1e400,-1E-400,123456789012345678901234567890]})",
                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Texts that do not read ----

struct ErrorCase {
  // Used as the test's name like the name in ReadCase, so it has to be unique within its own
  // table.
  const char* name;
  std::string json;
  // Compared as a whole, so a change to the wording of an error has to be made here as well.
  std::string message;
  std::uint32_t line = 0;  // 0: position not checked
  // Counted from 1, and looked at only when line is not 0.
  std::uint32_t column = 0;
};

// Serves two tables, VlqMap for errors about the record and its types and StrictJson for malformed
// JSON, so both go through the same checks.
class FailsToRead : public testing::TestWithParam<ErrorCase> {};

// The positions follow a few rules. A missing field is reported at the closing brace: column 2 for
// {}. A duplicate is reported at the second key, before its value is looked at: the text
// {"mappings":"", has 15 bytes, so the second key is at column 16. A wrong type is reported where
// the value starts, which is column 13 for a value after {"mappings": with its 12 bytes. Invalid
// UTF-8 wins over these, even when it comes later in the text.
TEST_P(FailsToRead, WithMessage) {
  const ErrorCase& c = GetParam();
  const InputText input = InputText::copyOf(c.json);
  for (JsonKernel kernel : runnableJsonKernels()) {
    SCOPED_TRACE(jsonKernelName(kernel));
    const auto result = readVlqMapWith(kernel, input);
    // Has to end the test when the text was read after all, since there is then no error to look
    // at below.
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message, c.message);
    if (c.line != 0) {
      EXPECT_EQ(result.error().line, c.line);
      EXPECT_EQ(result.error().column, c.column);
    }
  }
}

// The record's own errors and the type errors.
INSTANTIATE_TEST_SUITE_P(
    VlqMap, FailsToRead,
    testing::Values(
        ErrorCase{"EmptyObject", "{}", "missing field `mappings`", 1, 2},
        ErrorCase{"KeysAreCaseSensitive", R"({"Mappings":""})", "missing field `mappings`", 1, 15},
        ErrorCase{"MappingsTwiceCaughtBeforeValue", R"({"mappings":"","mappings":5})", "duplicate field `mappings`", 1,
                  16},
        ErrorCase{"NullFieldCountsAsSeen", R"({"sources":null,"mappings":"","sources":[]})",
                  "duplicate field `sources`", 1, 31},
        ErrorCase{"DuplicateCaughtBeforeMalformedValue", R"({"mappings":"","mappings":[1,})",
                  "duplicate field `mappings`", 1, 16},
        ErrorCase{"NullName", R"({"mappings":"","names":[null]})", "invalid type: null, expected a string", 1, 25},
        ErrorCase{"ArrayFormOneElement", R"(["AAAA"])", "invalid length 1, expected struct VlqMap with 6 elements", 1,
                  8},
        ErrorCase{"ArrayFormEmpty", "[ ]", "invalid length 0, expected struct VlqMap with 6 elements", 1, 3},
        ErrorCase{"ArrayFormFiveElements", R"(["",null,null,null,null])",
                  "invalid length 5, expected struct VlqMap with 6 elements"},
        ErrorCase{"ArrayFormSevenElements", R"(["",null,null,null,null,null,null])",
                  "expected `]` after the sixth element", 1, 29},
        ErrorCase{"ArrayFormCommaAfterSixth", R"(["",null,null,null,null,null,])",
                  "expected `]` after the sixth element", 1, 29},
        ErrorCase{"ArrayFormWrongType", R"([5,null,null,null,null,null])",
                  "invalid type: integer `5`, expected a string", 1, 2},
        ErrorCase{"TopLevelString", R"("abc")", "invalid type: string \"abc\", expected struct VlqMap", 1, 1},
        ErrorCase{"TopLevelNumber", " 5", "invalid type: integer `5`, expected struct VlqMap", 1, 2},
        ErrorCase{"TopLevelNull", "null", "invalid type: null, expected struct VlqMap"},
        ErrorCase{"TopLevelBoolean", "false", "invalid type: boolean `false`, expected struct VlqMap"},
        ErrorCase{"NullMappings", R"({"mappings":null})", "invalid type: null, expected a string", 1, 13},
        ErrorCase{"NumberMappings", R"({"mappings":5})", "invalid type: integer `5`, expected a string"},
        ErrorCase{"ArrayMappings", R"({"mappings":["a"]})", "invalid type: sequence, expected a string"},
        ErrorCase{"ObjectSources", R"({"mappings":"","sources":{}})", "invalid type: map, expected a sequence"},
        ErrorCase{"StringSources", R"({"mappings":"","sources":"a.js"})",
                  "invalid type: string \"a.js\", expected a sequence"},
        ErrorCase{"NumberSourceEntry", R"({"mappings":"","sources":[1]})",
                  "invalid type: integer `1`, expected a string"},
        ErrorCase{"BooleanContentEntry", R"({"mappings":"","sourcesContent":["",true]})",
                  "invalid type: boolean `true`, expected a string", 1, 37},
        ErrorCase{"NestedListEntry", R"({"mappings":"","names":[[]]})", "invalid type: sequence, expected a string"},
        ErrorCase{"OffsetWithDecimalPoint", R"({"mappings":"","lineOffset":1.0})",
                  "invalid type: floating point `1.0`, expected i64", 1, 29},
        ErrorCase{"OffsetAsString", R"({"mappings":"","lineOffset":"5"})", "invalid type: string \"5\", expected i64"},
        ErrorCase{"OffsetAsBoolean", R"({"mappings":"","columnOffset":true})",
                  "invalid type: boolean `true`, expected i64"},
        ErrorCase{"OffsetAsArray", R"({"mappings":"","columnOffset":[]})", "invalid type: sequence, expected i64"},
        ErrorCase{"OffsetAsObject", R"({"mappings":"","columnOffset":{}})", "invalid type: map, expected i64"},
        ErrorCase{"OffsetAboveRange", R"({"mappings":"","lineOffset":9223372036854775808})",
                  "invalid value: integer `9223372036854775808`, expected i64", 1, 29},
        ErrorCase{"LongStringDescribedByItsStart", R"({"mappings":"","lineOffset":")" + std::string(60, 'a') + "\"}",
                  "invalid type: string \"" + std::string(48, 'a') + "…\", expected i64"},
        ErrorCase{"ControlCharactersEscapedInDescription", R"({"mappings":"","lineOffset":"a\nb\"\u0001"})",
                  R"(invalid type: string "a\nb\"\u0001", expected i64)"},
        ErrorCase{"EmptyText", "", "unexpected end of input", 1, 1},
        ErrorCase{"OnlyWhitespace", "  \n ", "unexpected end of input", 2, 2},
        ErrorCase{"TrailingCharacters", R"({"mappings":""} x)", "trailing characters after the JSON value", 1, 17},
        ErrorCase{"SecondValue", R"({"mappings":""}{})", "trailing characters after the JSON value", 1, 16},
        ErrorCase{"UnclosedRecord", R"({"mappings":"")", "unexpected end of input", 1, 15},
        ErrorCase{"EncodingErrorsComeFirst", "{\"mappings\":\"\",\"mappings\":\"\x80\"}", "invalid UTF-8 byte 0x80", 1,
                  28},
        ErrorCase{"PositionOnLaterLine", "{\n  \"sources\": [],\n  \"mappings\": 5\n}",
                  "invalid type: integer `5`, expected a string", 3, 15}),
    [](const auto& info) { return std::string(info.param.name); });

// Malformed JSON inside the value of a dropped key, numbers at the i64
// boundaries, and escapes in keys.
std::string dropped(std::string_view value) { return R"({"mappings":"","x":)" + std::string(value) + "}"; }
// Puts the number in as it stands, so malformed ones reach the reader too. It starts at column 29,
// after 28 bytes. The cases around the limits show how a number is described: 9223372036854775808
// up to 18446744073709551615 is an integer out of range, while 18446744073709551616 and
// -9223372036854775809 are called floating point.
std::string lineOffset(std::string_view number) {
  return R"({"mappings":"","lineOffset":)" + std::string(number) + "}";
}

// A value passed to dropped starts at column 20, after 19 bytes, and the expected columns count on
// from there: in [1,] the closing bracket is the fourth byte, so column 23. The object takes the
// first nesting level, so the bracket that goes too deep is number kMaxJsonDepth of the value, at
// column 20 + kMaxJsonDepth - 1. The case ending in a zero byte passes the length 16 to keep that
// byte in the string. A bad escape is reported at its backslash: 13 bytes and 2000 letters put it
// at column 2014.
INSTANTIATE_TEST_SUITE_P(
    StrictJson, FailsToRead,
    testing::Values(
        ErrorCase{"TrailingCommaInArray", dropped("[1,]"), "trailing comma before `]`", 1, 23},
        ErrorCase{"TrailingCommaInObject", dropped(R"({"a":1,})"), "trailing comma before `}`", 1, 27},
        ErrorCase{"MissingComma", dropped("[1 2]"), "expected `,` or `]` after an array element", 1, 23},
        ErrorCase{"MissingMemberComma", dropped(R"({"a":1 "b":2})"), "expected `,` or `}` after an object member", 1,
                  27},
        ErrorCase{"MissingColon", dropped(R"({"a" 1})"), "expected `:` after an object key", 1, 25},
        ErrorCase{"NumberKey", dropped("{1:2}"), "expected a string key", 1, 21},
        ErrorCase{"SingleQuotedKey", dropped("{'a':1}"), "expected a string key"},
        ErrorCase{"SingleQuotedString", dropped("['a']"), "expected a JSON value", 1, 21},
        ErrorCase{"LeadingComma", dropped("[,1]"), "expected a JSON value", 1, 21},
        ErrorCase{"DoubleComma", dropped("[1,,2]"), "expected a JSON value", 1, 23},
        ErrorCase{"MissingValue", dropped(R"({"a":})"), "expected a JSON value", 1, 25},
        ErrorCase{"MismatchedBracket", dropped("[1}"), "expected `,` or `]` after an array element"},
        ErrorCase{"BlockComment", dropped("/* c */ 1"), "expected a JSON value", 1, 20},
        ErrorCase{"LineComment", "{\"mappings\":\"\" // c\n}", "expected `,` or `}` after an object member", 1, 16},
        ErrorCase{"TruncatedLiteral", dropped("tru"), "invalid literal `tru`", 1, 20},
        ErrorCase{"LongerLiteral", dropped("[nulll]"), "invalid literal `nulll`"},
        ErrorCase{"CapitalisedLiteral", dropped("True"), "expected a JSON value"},
        ErrorCase{"NotANumber", dropped("NaN"), "expected a JSON value"},
        ErrorCase{"NegativeInfinity", dropped("-Infinity"), "invalid number `-Infinity`"},
        ErrorCase{"LeadingZero", dropped("01"), "invalid number `01`", 1, 20},
        ErrorCase{"NoFractionDigits", dropped("1."), "invalid number `1.`"},
        ErrorCase{"NoIntegerDigits", dropped(".5"), "expected a JSON value"},
        ErrorCase{"LonelyMinus", dropped("[-]"), "invalid number `-`"},
        ErrorCase{"PlusSign", dropped("+1"), "expected a JSON value"},
        ErrorCase{"NoExponentDigits", dropped("1e+"), "invalid number `1e+`"},
        ErrorCase{"Hexadecimal", dropped("0x10"), "invalid number `0x10`"},
        ErrorCase{"BadEscape", dropped(R"("ab\x")"), "invalid escape `\\x` in a string", 1, 23},
        ErrorCase{"SingleQuoteEscape", dropped(R"("\'")"), "invalid escape `\\'` in a string"},
        ErrorCase{"BadUnicodeEscape", dropped(R"("\u12G4")"), "invalid Unicode escape in a string"},
        ErrorCase{"LoneHighSurrogate", dropped(R"(["\uD800"])"), "unpaired surrogate `\\uD800` in a string", 1, 22},
        ErrorCase{"LoneLowSurrogate", dropped(R"("\udc00")"), "unpaired surrogate `\\udc00` in a string"},
        ErrorCase{"HighSurrogateBeforeOther", dropped(R"("\uD800\u0041")"), "unpaired surrogate `\\uD800` in a string"},
        ErrorCase{"ReversedSurrogates", dropped(R"("\uDC00\uD800")"), "unpaired surrogate `\\uDC00` in a string"},
        ErrorCase{"ControlCharacter", dropped("\"a\x01\""), "unescaped control character U+0001 in a string", 1, 22},
        ErrorCase{"RawTab", dropped("\"a\tb\""), "unescaped control character U+0009 in a string"},
        ErrorCase{"EscapedRawLineFeed", dropped("\"a\\\nb\""), "unescaped control character U+000A in a string"},
        ErrorCase{"BadContinuationByte", dropped("\"\xC3\x28\""), "invalid UTF-8 byte 0xC3", 1, 21},
        ErrorCase{"EncodedSurrogate", dropped("\"\xED\xA0\x80\""), "invalid UTF-8 byte 0xED"},
        ErrorCase{"OverlongEncoding", dropped("\"\xC0\x80\""), "invalid UTF-8 byte 0xC0"},
        ErrorCase{"AboveUnicodeRange", dropped("\"\xF4\x90\x80\x80\""), "invalid UTF-8 byte 0xF4"},
        ErrorCase{"InvalidUtf8OutsideStrings", dropped("[1]\xFF"), "invalid UTF-8 byte 0xFF"},
        ErrorCase{"UnclosedString", R"({"mappings":"","x":"abc)", "unexpected end of input in a string", 1, 24},
        ErrorCase{"UnclosedArray", R"({"mappings":"","x":[1)", "unexpected end of input", 1, 22},
        ErrorCase{"EndAfterColon", R"({"mappings":"","x":)", "unexpected end of input", 1, 20},
        ErrorCase{"HostileNesting", dropped(nested(100000)), "nesting deeper than 1024 levels", 1,
                  20 + kMaxJsonDepth - 1},
        ErrorCase{"NestingOneTooDeep", dropped(nested(kMaxJsonDepth)), "nesting deeper than 1024 levels"},
        ErrorCase{"ZeroPaddingIsNoWhitespace", std::string("{\"mappings\":\"\"}\0", 16),
                  "trailing characters after the JSON value", 1, 16},

        ErrorCase{"OffsetTwoToThe63", lineOffset("9223372036854775808"),
                  "invalid value: integer `9223372036854775808`, expected i64"},
        ErrorCase{"OffsetTwoToThe64MinusOne", lineOffset("18446744073709551615"),
                  "invalid value: integer `18446744073709551615`, expected i64"},
        ErrorCase{"OffsetTwoToThe64", lineOffset("18446744073709551616"),
                  "invalid type: floating point `18446744073709551616`, expected i64"},
        ErrorCase{"OffsetBelowRange", lineOffset("-9223372036854775809"),
                  "invalid type: floating point `-9223372036854775809`, expected i64"},
        ErrorCase{"OffsetWithExponent", lineOffset("1e2"), "invalid type: floating point `1e2`, expected i64"},
        ErrorCase{"OffsetNegativeFraction", lineOffset("-1.5E-3"),
                  "invalid type: floating point `-1.5E-3`, expected i64"},
        ErrorCase{"OffsetMalformedNumber", lineOffset("-01"), "invalid number `-01`"},
        ErrorCase{"OffsetMalformedLiteral", lineOffset("nul"), "invalid literal `nul`"},

        ErrorCase{"MissingColonAfterFieldKey", R"({"mappings" ""})", "expected `:` after an object key", 1, 13},
        ErrorCase{"MissingCommaBetweenFields", R"({"mappings":"" "sources":[]})",
                  "expected `,` or `}` after an object member", 1, 16},
        ErrorCase{"TrailingCommaInFieldList", R"({"mappings":"","sources":["a",]})", "trailing comma before `]`", 1,
                  31},
        ErrorCase{"ArrayFormTrailingComma", R"(["",])", "trailing comma before `]`", 1, 5},
        ErrorCase{"MissingFieldValue", R"({"mappings":})", "expected a JSON value", 1, 13},
        ErrorCase{"MalformedLiteralForField", R"({"mappings":tru})", "invalid literal `tru`", 1, 13},
        ErrorCase{"BadEscapeInShortText", R"({"mappings":"\x"})", "invalid escape `\\x` in a string", 1, 14},
        ErrorCase{"BadEscapeInLongText", R"({"mappings":")" + std::string(2000, 'A') + R"(\q"})",
                  "invalid escape `\\q` in a string", 1, 2014},
        ErrorCase{"LoneSurrogateInName", R"({"mappings":"","names":["\uD800"]})",
                  "unpaired surrogate `\\uD800` in a string", 1, 26},
        ErrorCase{"TopLevelStringThenGarbage", R"("abc" x)", "invalid type: string \"abc\", expected struct VlqMap"},
        ErrorCase{"TopLevelMalformedLiteral", "tru", "invalid literal `tru`", 1, 1},
        ErrorCase{"TopLevelClosingBracket", " ]", "expected a JSON value", 1, 2},
        ErrorCase{"TopLevelBadEscape", R"("\x")", "invalid escape `\\x` in a string", 1, 2},

        ErrorCase{"EscapedKeyIsTheSameField", R"({"\u006dappings":"A","mappings":"B"})", "duplicate field `mappings`",
                  1, 22},
        ErrorCase{"KeyWithEscapedNulMatchesNoField", R"({"mappings\u0000":""})", "missing field `mappings`"},
        ErrorCase{"KeyWithLoneSurrogate", R"({"\uD800":1})", "unpaired surrogate `\\uD800` in a string", 1, 3},
        ErrorCase{"KeyWithBadEscape", R"({"ma\ppings":""})", "invalid escape `\\p` in a string", 1, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VlqMap, ReadsWithTheBestKernelThisProcessorRuns) {
  const std::span<const JsonKernel> kernels = runnableJsonKernels();
  // The table tests loop over this same list, so an empty one would let them pass without reading
  // anything.
  ASSERT_FALSE(kernels.empty());
#if defined(__x86_64__)
  // The list runs from the preferred kernel to the last resort, so on x86-64 the fallback has to
  // be at the end, whatever else the processor can run.
  EXPECT_EQ(kernels.back(), JsonKernel::Fallback);
  // Asked while the test runs, because the machine running it need not be the one it was built on.
  if (__builtin_cpu_supports("avx2")) {
    EXPECT_EQ(kernels.front(), JsonKernel::Haswell);
  }
#elif defined(__aarch64__)
  EXPECT_EQ(kernels.front(), JsonKernel::Arm64);
#endif
}

TEST(VlqMap, EscapedKeysMatchTheirFields) {
  // The escapes stand for e and s, so the keys spell lineOffset and sources. A reader that
  // compared the raw bytes of a key would drop both as unknown.
  const auto result = read(R"({"mappings":"","lineOffs\u0065t":7,"\u0073ources":["a"]})");
  ASSERT_TRUE(result.ok()) << result.error().message;
  EXPECT_EQ(result.value().lineOffset, 7);
  // The line below dereferences the optional, so an absent list must end the test here.
  ASSERT_TRUE(result.value().sources);
  EXPECT_EQ(result.value().sources->size(), 1u);
}

// Strings around the length from which a Text gets a buffer of its own, with
// escapes at their ends where the unescaper writes past the string.
TEST(VlqMap, LongAndShortStringsReadTheSame) {
  // The lengths lie just below, at and just above the threshold, and far beyond it. The text grows
  // by one or two bytes at a time, so it can end up one byte longer than asked for.
  for (std::size_t length : {kSharedTextMinBytes - 40, kSharedTextMinBytes - 3, kSharedTextMinBytes,
                             kSharedTextMinBytes + 1, 5 * kSharedTextMinBytes + 17}) {
    std::string value;
    std::string json;
    for (std::size_t i = 0; value.size() < length; ++i) {
      // True for i = 0, so each string starts with escapes. This test comes before the one for 11,
      // so i = 77 adds a quote and a line feed and no é.
      if (i % 7 == 0) {
        // Both strings grow in step: value gets the two bytes that the four bytes added to json
        // stand for.
        value += "\"\n";
        json += "\\\"\\n";
      } else if (i % 11 == 0) {
        value += "é";
        // Six bytes of JSON become two bytes of UTF-8, so the unescaped text is shorter than what
        // it was read from.
        json += "\\u00e9";
      } else {
        value += static_cast<char>('a' + i % 26);
        json += value.back();
      }
    }
    // The same long text appears three times in one input, as the mappings and as two entries of a
    // list, so a text that spilled into its neighbour would show up in the comparisons.
    const auto result = read(R"({"mappings":")" + json + R"(","sourcesContent":[")" + json + R"(",")" + json + "\"]}");
    ASSERT_TRUE(result.ok()) << result.error().message;
    const VlqMap& map = result.value();
    EXPECT_EQ(map.mappings.view(), value) << "length " << length;
    // The entries are indexed below, so a wrong count has to stop the test first.
    ASSERT_EQ(map.sourcesContent->size(), 2u);
    EXPECT_EQ((*map.sourcesContent)[0]->view(), value);
    EXPECT_EQ((*map.sourcesContent)[1]->view(), value);
    // Equal entries must still not share their bytes: this compares the addresses, not the
    // contents.
    EXPECT_NE((*map.sourcesContent)[0]->data(), (*map.sourcesContent)[1]->data());
  }
}

// The record owns its texts: they outlive the input.
TEST(VlqMap, TextsOutliveTheInput) {
  // Long enough to stand beside the four-byte texts of the same record, so that short and long
  // texts are both read after the input has gone.
  const std::string content(3000, 'x');
  // Held in an optional so that the test can destroy it at a chosen moment, before the end of the
  // scope.
  std::optional<InputText> input =
      InputText::copyOf(R"({"mappings":"AAAA","sources":["a.js"],"sourcesContent":[")" + content + "\"]}");
  auto result = readVlqMap(*input);
  // From here on the result has to manage with what it holds itself. The checks must stay below
  // this line, or they would pass even if the texts depended on the caller's input.
  input.reset();
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value().mappings, "AAAA");
  EXPECT_EQ(*(*result.value().sources)[0], "a.js");
  EXPECT_EQ(*(*result.value().sourcesContent)[0], content);
}

// The mappings of a small input are taken in place when they hold no escape:
// the same value, read from the input's own bytes. With an escape, or in an
// input larger than kInPlaceInputMaxBytes, they are unescaped into a copy.
TEST(VlqMap, MappingsWithoutEscapesInASmallInputAreTheInputsOwnBytes) {
  struct Case {
    std::string mappings;  // as written in the JSON text
    std::string value;
    std::size_t padding;  // bytes of a dropped field that make the input larger
    // Whether the text must point into the input. The value has to be right in both cases.
    bool inPlace;
  };
  const std::string large(kInPlaceInputMaxBytes, 'x');
  // Empty mappings are expected outside the input although they hold no escape. The last case has
  // the same kind of mappings as the first, but its padding alone is kInPlaceInputMaxBytes long,
  // so with the rest of the JSON the input is over the limit.
  const Case cases[] = {
      {"AAAA,CAAC;EAAE", "AAAA,CAAC;EAAE", 0, true},
      {std::string(3000, 'A'), std::string(3000, 'A'), 0, true},
      {"", "", 0, false},
      {R"(AA\u0041A)", "AAAA", 0, false},
      {R"(AAAA;\/)", "AAAA;/", 0, false},
      {"AAAA,CAAC", "AAAA,CAAC", kInPlaceInputMaxBytes, false},
  };
  for (const Case& c : cases) {
    // The padding goes into the key x, which the record drops, so it changes the size of the input
    // and nothing in the result.
    const InputText input = InputText::copyOf(R"({"x":")" + std::string(c.padding, 'x') + R"(","mappings":")" +
                                              c.mappings + R"(","names":["a"]})");
    const auto result = readVlqMap(input);
    ASSERT_TRUE(result.ok()) << result.error().message;
    const Text& mappings = result.value().mappings;
    EXPECT_EQ(mappings.view(), c.value) << c.mappings;
    // The range leaves out its end: a pointer just past the last byte of the input does not count
    // as inside.
    const bool inInput = mappings.data() >= input.data() && mappings.data() < input.data() + input.size();
    EXPECT_EQ(inInput, c.inPlace) << c.mappings;
  }
}

// An InputText made without any text must give the same error and position as an empty string does
// in the table above.
TEST(VlqMap, DefaultInputTextIsEmpty) {
  const auto result = readVlqMap(InputText());
  ASSERT_FALSE(result.ok());
  // Compares message, line and column in one step. Even without any bytes the position is 1:1, not
  // 0:0.
  EXPECT_EQ(result.error(), (ReadError{"unexpected end of input", 1, 1}));
}

}  // namespace
}  // namespace vornik
