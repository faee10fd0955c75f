/*
 * These tests cover decodeMappings, which reads a VLQ mappings text and appends its segments to a
 * map, translating source and name indices into that map's tables. Most cases compare a compact
 * text dump of the resulting map, and they do so after failures too, since whatever was stored
 * before a fault stays. Further tests check table merging, sortedness tracking, the position
 * reported for a fault and the limit on generated lines. In the texts, A is 0, C is 1, D is -1 and
 * K is 5.
 */
#include "model/decode_mappings.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace vornik {
namespace {

constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

std::vector<Text> texts(std::initializer_list<const char*> items) {
  std::vector<Text> out;
  for (const char* item : items) out.push_back(Text::copyOf(item));
  return out;
}

// The entries are all distinct, so interning merges none of them and an index in the input equals
// the index in a fresh map.
std::vector<Text> numbered(std::size_t count, const char* prefix) {
  std::vector<Text> out;
  for (std::size_t i = 0; i < count; ++i) out.push_back(Text::adopt(prefix + std::to_string(i)));
  return out;
}

// Lines as text: lines joined by "|", segments by ","; a segment is its column,
// then ":source:line:column" when it has an original, then ":name".
std::string dump(const SourceMap& map) {
  std::string out;
  // Bars only stand between lines, so a map without lines and a map with one empty line both give
  // an empty string. Tests that care about the difference check map.lines directly.
  for (std::size_t l = 0; l < map.lines.size(); ++l) {
    if (l > 0) out += '|';
    const auto segments = map.segments(l);
    for (std::size_t s = 0; s < segments.size(); ++s) {
      const Segment& seg = segments[s];
      if (s > 0) out += ',';
      out += std::to_string(seg.generatedColumn);
      if (!seg.hasOriginal()) continue;
      out += ':' + std::to_string(seg.source) + ':' + std::to_string(seg.originalLine) + ':' +
             std::to_string(seg.originalColumn);
      if (seg.hasName()) out += ':' + std::to_string(seg.name);
    }
  }
  return out;
}

// For a failing case, lines holds what had been stored before the fault, and an empty error means
// that decoding must succeed.
struct DecodeCase {
  const char* label;
  const char* mappings;
  std::size_t sources;
  std::size_t names;
  std::int64_t lineOffset;
  std::int64_t columnOffset;
  std::optional<ModelErrorKind> error;
  const char* lines;  // dump() of the map afterwards
};

class Decode : public testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, StoresSegmentsOrFailsWithItsKind) {
  const DecodeCase& c = GetParam();
  SourceMap map;
  const std::vector<Text> sources = numbered(c.sources, "s");
  const std::vector<Text> names = numbered(c.names, "n");
  ModelStatus status = decodeMappings(map, c.mappings, sources, {}, names, c.lineOffset, c.columnOffset);
  if (c.error) {
    ASSERT_FALSE(status) << c.label;
    EXPECT_EQ(status.error().kind, *c.error) << c.label;
    // None of these faults carries a detail text, not even a column that is too large. The line
    // limit tests below cover the error that has one.
    EXPECT_FALSE(status.error().detail) << c.label;
  } else {
    EXPECT_TRUE(status) << c.label << ": " << (status ? "" : modelErrorKindName(status.error().kind));
  }
  EXPECT_EQ(dump(map), c.lines) << c.label;
}

using K = ModelErrorKind;
// Dropped lines still move the running values: in "AAAA,CAAC;EAAA" with line offset -1, the
// surviving segment has original column 1 from the dropped line. Multi-digit numbers put the
// lowest five bits first and the sign in bit 0: "gB" is 32, so +16, and "2+/xB" is 1638358, so
// +819179, which gives column 819195. Range checks apply after the column offset, so D with offset
// 1 is a valid column 0.
INSTANTIATE_TEST_SUITE_P(
    Mappings, Decode,
    testing::Values(
        DecodeCase{"empty text", "", 1, 0, 0, 0, {}, ""},
        DecodeCase{"only separators add no lines", ";;,;", 0, 0, 0, 0, {}, ""},
        DecodeCase{"offsets shift every line", "AAAA;AAAA", 1, 0, 2, 10, {}, "||10:0:0:0|10:0:0:0"},
        DecodeCase{"negative line offset drops the first line", "AAAA,CAAC;EAAA", 1, 0, -1, 0, {}, "2:0:0:1"},
        DecodeCase{"a dropped line is still validated", "ACAA;AAAA", 1, 0, -1, 0, K::SourceIndexOutOfRange, ""},
        DecodeCase{"one-field segments", "A,A,A", 0, 0, 0, 0, {}, "0,0,0"},
        DecodeCase{"empty segments are allowed", ",A,,C,", 0, 0, 0, 0, {}, "0,1"},
        DecodeCase{"five fields need no separator", "AAAAAA", 1, 1, 0, 0, {}, "0:0:0:0:0,0"},
        DecodeCase{"lines and trailing separators", "AAAA;;CACC;", 2, 0, 0, 0, {}, "0:0:0:0||1:0:1:1"},
        DecodeCase{"running values carry over lines", "AAAA;ACCC;ADDD", 2, 0, 0, 0, {}, "0:0:0:0|0:1:1:1|0:0:0:0"},
        DecodeCase{"multi-digit deltas",
                   "gBAAA,2+/xBAAA",
                   1,
                   0,
                   0,
                   0,
                   {},
                   "16:0:0:0,"
                   "819195:0:0:0"},
        DecodeCase{"three fields end too early", "AAA", 1, 0, 0, 0, K::VlqUnexpectedEnd, ""},
        DecodeCase{"two fields end too early", "AA", 1, 0, 0, 0, K::VlqUnexpectedEnd, ""},
        DecodeCase{"comma where field 3 must start", "AA,A", 1, 0, 0, 0, K::VlqInvalidDigit, ""},
        DecodeCase{"semicolon where field 4 must start", "AAA;", 1, 0, 0, 0, K::VlqInvalidDigit, ""},
        DecodeCase{"whitespace is no digit", "A, A", 0, 0, 0, 0, K::VlqInvalidDigit, "0"},
        DecodeCase{"invalid byte starts field 2", "A!", 0, 0, 0, 0, K::VlqInvalidDigit, ""},
        DecodeCase{"ends after a continuation digit", "AAAA,g", 1, 0, 0, 0, K::VlqUnexpectedEnd, "0:0:0:0"},
        DecodeCase{"negative column", "D", 0, 0, 0, 0, K::NegativeValue, ""},
        DecodeCase{"negative delta within the column offset", "D", 0, 0, 0, 1, {}, "0"},
        DecodeCase{"negative source index", "AD", 1, 0, 0, 0, K::NegativeValue, ""},
        DecodeCase{"negative original line", "AAD", 1, 0, 0, 0, K::NegativeValue, ""},
        DecodeCase{"negative name", "AAAAD", 1, 1, 0, 0, K::NegativeValue, ""},
        DecodeCase{"source index equal to the count", "ACAA", 1, 0, 0, 0, K::SourceIndexOutOfRange, ""},
        DecodeCase{"no sources at all", "AAAA", 0, 0, 0, 0, K::SourceIndexOutOfRange, ""},
        DecodeCase{"name index equal to the count", "AAAAC", 1, 1, 0, 0, K::NameIndexOutOfRange, ""},
        DecodeCase{"no names at all", "AAAAA", 1, 0, 0, 0, K::NameIndexOutOfRange, ""},
        DecodeCase{"bits beyond bit 63 are lost", "ggggggggggggQ", 0, 0, 0, 0, {}, "0"},
        DecodeCase{"a fourteenth digit overflows", "gggggggggggggA", 0, 0, 0, 0, K::VlqOverflow, ""},
        DecodeCase{"largest column", "A", 0, 0, 0, 4294967295, {}, "4294967295"},
        DecodeCase{"column above 32 bits", "C", 0, 0, 0, 4294967295, K::ValueTooLarge, ""},
        DecodeCase{"signed 64-bit overflow", "C", 0, 0, 0, kInt64Max, K::ValueTooLarge, ""},
        DecodeCase{"64-bit delta overflow", "+/////////+H", 0, 0, 0, 0, K::ValueTooLarge, ""}));

// Index 1 would be valid in the map, which already holds two sources, but the input names only
// one. Checking against the map would silently attach the segment to y.js.
TEST(Decode, SourceIndexIsCheckedAgainstTheInputNotTheMap) {
  SourceMap map;
  internSource(map, Text::copyOf("x.js"));
  internSource(map, Text::copyOf("y.js"));
  ModelStatus status = decodeMappings(map, "ACAA", texts({"a.js"}), {}, {}, 0, 0);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().kind, ModelErrorKind::SourceIndexOutOfRange);
}

TEST(Decode, TranslatesIndicesIntoTheMapsTables) {
  SourceMap map;
  internSource(map, Text::copyOf("x.js"));
  internName(map, Text::copyOf("b"));
  // Both input paths are stored as a.js, so input sources 0 and 1 become map source 1. The name b
  // was interned first and keeps 0, while a is added as 1, so the two name indices come out
  // swapped.
  ASSERT_TRUE(decodeMappings(map, "AAAAA,ACAAC", texts({"./a.js", "a.js"}), {}, texts({"a", "b"}), 0, 0));
  EXPECT_EQ(map.sources.size(), 2u);
  EXPECT_EQ(map.sources[1].view(), "a.js");
  EXPECT_EQ(dump(map), "0:1:0:0:1,0:1:0:0:0");
}

TEST(Decode, StoresContentsOfGivenSourcesOnly) {
  SourceMap map;
  // Contents are stored even though the text has no segments. An empty content still takes its
  // slot, and the third one has no source and is left out.
  ASSERT_TRUE(decodeMappings(map, "", texts({"a.js", "b.js"}), texts({"", "B", "ignored"}), {}, 0, 0));
  ASSERT_EQ(map.sourcesContent.size(), 2u);
  EXPECT_EQ(map.sourcesContent[0], "");
  EXPECT_EQ(map.sourcesContent[1], "B");
  EXPECT_TRUE(map.lines.empty());
}

TEST(Decode, TracksWhetherEachLineIsSorted) {
  SourceMap map;
  ASSERT_TRUE(decodeMappings(map, "K,L;A,K,A;A,K", {}, {}, {}, 0, 0));
  ASSERT_EQ(map.lines.size(), 3u);
  EXPECT_FALSE(map.lines[0].isSorted);
  EXPECT_TRUE(map.lines[1].isSorted);  // 0, 5, 5
  EXPECT_TRUE(map.lines[2].isSorted);
  EXPECT_EQ(map.lines[0].lastColumn, 0u);
  EXPECT_EQ(map.lines[1].lastColumn, 5u);
  // A second call appends to the existing lines and keeps tracking.
  ASSERT_TRUE(decodeMappings(map, ";A", {}, {}, {}, 0, 0));
  EXPECT_FALSE(map.lines[1].isSorted);
  EXPECT_EQ(map.segments(1).size(), 4u);
}

// The tables are filled before the text is decoded, so the name is present although no segment
// uses it. Both segments before the bad byte stay as well.
TEST(Decode, KeepsWhatWasAddedBeforeAnError) {
  SourceMap map;
  ModelStatus status = decodeMappings(map, "AAAA;AAAA,!", texts({"a.js"}), texts({"c"}), texts({"n"}), 0, 0);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().kind, ModelErrorKind::VlqInvalidDigit);
  EXPECT_EQ(map.sources.size(), 1u);
  EXPECT_EQ(map.names.size(), 1u);
  EXPECT_EQ(map.sourcesContent.size(), 1u);
  EXPECT_EQ(dump(map), "0:0:0:0|0:0:0:0");
}

// Offsets count bytes from the start of the whole text and lines count from 0.
struct PositionCase {
  const char* label;
  const char* mappings;
  std::int64_t lineOffset;
  ModelErrorKind kind;
  std::size_t offset;  // where the decoder stopped
  std::size_t line;    // of the text, before the line offset
};

class FaultPosition : public testing::TestWithParam<PositionCase> {};

// One source and one name are given.
TEST_P(FaultPosition, IsWhereTheDecoderStoppedInTheText) {
  const PositionCase& c = GetParam();
  SourceMap map;
  ModelStatus status = decodeMappings(map, c.mappings, texts({"a.js"}), {}, texts({"n"}), c.lineOffset, 0);
  ASSERT_FALSE(status) << c.label;
  EXPECT_EQ(status.error().kind, c.kind) << c.label;
  // The position is optional, so its presence is asserted before it is dereferenced.
  ASSERT_TRUE(status.error().position) << c.label;
  EXPECT_EQ(status.error().position->offset, c.offset) << c.label;
  EXPECT_EQ(status.error().position->line, c.line) << c.label;
}

// Where the decoder stops depends on the fault. A bad byte or an excess digit is pointed at
// itself: in "AA,A" that is the comma at 2. A negative value is reported just after its number, so
// "A;;D" gives 4. An index out of range is found only once its segment has been read, so
// "AAAA,ACAA" gives 9, which is also the length of the text.
INSTANTIATE_TEST_SUITE_P(
    Faults, FaultPosition,
    testing::Values(
        PositionCase{"the byte that is no digit", "AAAA;AAAA,!", 0, K::VlqInvalidDigit, 10, 1},
        PositionCase{"a separator where a field must start", "AA,A", 0, K::VlqInvalidDigit, 2, 0},
        PositionCase{"the end of a text that ends inside a segment", "AAAA;;AA", 0, K::VlqUnexpectedEnd, 8, 2},
        PositionCase{"the fourteenth digit of a number", ";gggggggggggggA", 0, K::VlqOverflow, 14, 1},
        PositionCase{"after the number that goes below 0", "A;;D", 0, K::NegativeValue, 4, 2},
        PositionCase{"after the segment whose source is out of range", "AAAA,ACAA", 0, K::SourceIndexOutOfRange, 9, 0},
        PositionCase{"after the segment whose name is out of range", "AAAAC;A", 0, K::NameIndexOutOfRange, 5, 0},
        PositionCase{"after the segment beyond the line limit", "A;;AAAA", kMaxGeneratedLines - 2, K::ValueTooLarge, 7,
                     2},
        PositionCase{"dropped lines count too", "A;AD", -1, K::NegativeValue, 4, 1}));

struct LineLimitCase {
  std::int64_t lineOffset;
  const char* mappings;
  const char* detail;
};

class LineLimit : public testing::TestWithParam<LineLimitCase> {};

// The limit has to be checked before the line table grows, because a huge offset would otherwise
// ask for that many lines. The empty table afterwards shows that it did not grow.
TEST_P(LineLimit, RefusesLinesBeyondTheLimitWithoutAllocatingThem) {
  const LineLimitCase& c = GetParam();
  SourceMap map;
  ModelStatus status = decodeMappings(map, c.mappings, {}, {}, {}, c.lineOffset, 0);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().kind, ModelErrorKind::ValueTooLarge);
  // An error without a detail compares unequal to the text, so this also requires one to be
  // present.
  EXPECT_EQ(status.error().detail, c.detail);
  EXPECT_TRUE(map.lines.empty());
}

// Lines count from 0, so 16777215 is the last one allowed, and an offset of the limit minus 2
// reaches 16777216 after two semicolons. Adding 2 to the largest 64-bit offset would overflow, so
// the reported line stays at that largest value instead of wrapping to a negative one.
INSTANTIATE_TEST_SUITE_P(
    Offsets, LineLimit,
    testing::Values(
        LineLimitCase{kMaxGeneratedLines, "A", "generated line 16777216 is beyond the limit of 16777216 lines"},
        LineLimitCase{kMaxGeneratedLines - 2, ";;A", "generated line 16777216 is beyond the limit of 16777216 lines"},
        LineLimitCase{std::int64_t{1} << 62, ";A",
                      "generated line 4611686018427387905 is beyond the limit of 16777216 lines"},
        LineLimitCase{kInt64Max, ";;A", "generated line 9223372036854775807 is beyond the limit of 16777216 lines"},
        // 2^32 would wrap to line 0 if the line were cut to 32 bits first.
        LineLimitCase{std::int64_t{1} << 32, "A", "generated line 4294967296 is beyond the limit of 16777216 lines"}));

}  // namespace
}  // namespace vornik
