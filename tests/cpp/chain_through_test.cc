/*
 * These tests pin down how chainThrough replaces original positions in a later map with the
 * positions an earlier map gives for them. Parameterized cases run one segment at a time against a
 * shared earlier map, and separate tests cover layout, table merging, contents, failures and
 * decoded input. Both maps are built afresh for each test, because chaining rewrites the later map
 * and may sort lines of the earlier one. Expected source and name indices refer to the later map's
 * tables after the merge, not to the tables the segments were built with.
 */
#include "model/chain_through.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "model/decode_mappings.h"

namespace vornik {
namespace {

Text t(const char* bytes) { return Text::copyOf(bytes); }

// The earlier map E that every case chains through.
//   sources: e0.js (0), e1.js (1); names: eName0 (0), eName1 (1)
//   line 0: col 0 -> e0.js 10:0; col 4 -> e1.js 11:4 eName1; col 8 -> nothing;
//           col 12 -> e0.js 12:12
//   line 1: empty
//   line 2, appended out of order: col 7 -> e1.js 20:7 eName0; col 3 -> e0.js 21:3
SourceMap makeEarlier() {
  SourceMap earlier;
  internSource(earlier, t("e0.js"));
  internSource(earlier, t("e1.js"));
  internName(earlier, t("eName0"));
  internName(earlier, t("eName1"));
  earlier.appendSegment(0, Segment::mapped(0, 0, 10, 0));
  earlier.appendSegment(0, Segment::mapped(4, 1, 11, 4, 1));
  earlier.appendSegment(0, Segment::columnOnly(8));
  earlier.appendSegment(0, Segment::mapped(12, 0, 12, 12));
  earlier.appendSegment(2, Segment::mapped(7, 1, 20, 7, 0));
  earlier.appendSegment(2, Segment::mapped(3, 0, 21, 3));
  return earlier;
}

// The later map M: sources m0.js (0), e1.js (1); names mName0 (0). Chaining
// adds e0.js as source 2 and eName0, eName1 as names 1 and 2.
SourceMap makeLater(const std::vector<Segment>& line0) {
  SourceMap later;
  internSource(later, t("m0.js"));
  internSource(later, t("e1.js"));
  internName(later, t("mName0"));
  later.lines.resize(1);
  for (const Segment& segment : line0) later.appendSegment(0, segment);
  return later;
}

constexpr std::uint32_t kE0 = 2;      // e0.js in M after chaining
constexpr std::uint32_t kE1 = 1;      // e1.js, shared
constexpr std::uint32_t kEName0 = 1;  // names in M after chaining
constexpr std::uint32_t kEName1 = 2;

struct ChainCase {
  const char* what;
  Segment later;     // a segment of M at generated column 30
  Segment expected;  // the same segment after chaining
};
// GoogleTest finds this overload by argument-dependent lookup and prints the label for a failing
// parameter instead of the struct's raw bytes.
void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.what; }

class ChainThroughSegment : public testing::TestWithParam<ChainCase> {};

// The later map holds just the segment under test, so a size of 1 shows that chaining neither
// drops nor splits it, even when its original position is lost. The size check is an ASSERT
// because the next line indexes the result.
TEST_P(ChainThroughSegment, RewritesTheOriginalPosition) {
  const ChainCase& c = GetParam();
  SourceMap earlier = makeEarlier();
  SourceMap later = makeLater({c.later});
  ASSERT_TRUE(chainThrough(later, earlier));
  ASSERT_EQ(later.segments(0).size(), 1u);
  EXPECT_EQ(later.segments(0)[0], c.expected) << c.what;
}

// The lookup takes the last earlier segment at or before the wanted column and uses its position
// unchanged: 0:2 falls between columns 0 and 4 and gives 10:0, not 10:2. Column 9 finds the
// segment at 8, which has no original, so the result keeps only its generated column. A position
// before the first segment takes that first one, as 2:0 does with the segment at column 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChainThroughSegment,
    testing::Values(
        ChainCase{"exact column", Segment::mapped(30, 0, 0, 0), Segment::mapped(30, kE0, 10, 0)},
        ChainCase{"between two segments", Segment::mapped(30, 0, 0, 2), Segment::mapped(30, kE0, 10, 0)},
        ChainCase{"the earlier name replaces the later one", Segment::mapped(30, 1, 0, 4, 0),
                  Segment::mapped(30, kE1, 11, 4, kEName1)},
        ChainCase{"a name comes from the earlier map alone", Segment::mapped(30, 0, 0, 5),
                  Segment::mapped(30, kE1, 11, 4, kEName1)},
        ChainCase{"no earlier name drops the later one", Segment::mapped(30, 0, 0, 0, 0),
                  Segment::mapped(30, kE0, 10, 0)},
        ChainCase{"an earlier segment without original", Segment::mapped(30, 0, 0, 9, 0), Segment::columnOnly(30)},
        ChainCase{"the last segment", Segment::mapped(30, 0, 0, 12), Segment::mapped(30, kE0, 12, 12)},
        ChainCase{"beyond the last segment of the line", Segment::mapped(30, 0, 0, 500),
                  Segment::mapped(30, kE0, 12, 12)},
        ChainCase{"an empty earlier line", Segment::mapped(30, 0, 1, 0), Segment::columnOnly(30)},
        ChainCase{"a line the earlier map lacks", Segment::mapped(30, 0, 3, 0), Segment::columnOnly(30)},
        ChainCase{"before the first segment of a sorted line", Segment::mapped(30, 0, 2, 0),
                  Segment::mapped(30, kE0, 21, 3)},
        ChainCase{"between segments of a sorted line", Segment::mapped(30, 0, 2, 5, 0),
                  Segment::mapped(30, kE0, 21, 3)},
        ChainCase{"a named segment of a sorted line", Segment::mapped(30, 0, 2, 7),
                  Segment::mapped(30, kE1, 20, 7, kEName0)},
        ChainCase{"a segment without original stays as it is", Segment::columnOnly(30), Segment::columnOnly(30)}));

TEST(ChainThrough, KeepsTheLaterMapsLayoutAndSortsTheEarlierOne) {
  SourceMap earlier = makeEarlier();
  // Out of column order, and left so: chaining rewrites in place.
  SourceMap later = makeLater({Segment::mapped(9, 0, 0, 12), Segment::columnOnly(4), Segment::mapped(1, 0, 2, 7, 0)});
  ASSERT_TRUE(chainThrough(later, earlier));
  EXPECT_FALSE(later.lines[0].isSorted);
  // lastColumn is the column of the segment appended last, here 1, and not the largest on the
  // line, which is 9.
  EXPECT_EQ(later.lines[0].lastColumn, 1u);
  const std::vector<Segment> segments(later.segments(0).begin(), later.segments(0).end());
  EXPECT_EQ(segments, (std::vector<Segment>{Segment::mapped(9, kE0, 12, 12), Segment::columnOnly(4),
                                            Segment::mapped(1, kE1, 20, 7, kEName0)}));
  // Sorting the earlier line is a lasting side effect on the caller's map: column 3 now stands
  // before column 7.
  EXPECT_TRUE(earlier.lines[2].isSorted);
  EXPECT_EQ(earlier.segments(2)[0].generatedColumn, 3u);
}

// Copies the entries into plain strings so that a whole table can be compared, and printed on
// failure, in one expectation. It serves both the interned tables and the contents.
std::vector<std::string> texts(std::span<const Text> table) {
  std::vector<std::string> out;
  for (const Text& text : table) out.emplace_back(text.view());
  return out;
}

// The later map has no segments here, so this shows that the earlier tables are merged whether or
// not a segment uses them. Existing indices stay valid because new entries go at the end, and the
// shared e1.js keeps index 1.
TEST(ChainThrough, AddsTheEarlierTablesAfterTheLaterOnes) {
  SourceMap earlier = makeEarlier();
  SourceMap later = makeLater({});
  ASSERT_TRUE(chainThrough(later, earlier));
  EXPECT_EQ(texts(later.sources.entries()), (std::vector<std::string>{"m0.js", "e1.js", "e0.js"}));
  EXPECT_EQ(texts(later.names.entries()), (std::vector<std::string>{"mName0", "eName0", "eName1"}));
}

// Paths are matched in their stored form, so the two spellings meet in one entry and the rewritten
// segment keeps source 0.
TEST(ChainThrough, SharesSourcesWithTheSameStoredPath) {
  SourceMap earlier;
  internSource(earlier, t("/abs/a.js"));  // stored as abs/a.js
  earlier.appendSegment(0, Segment::mapped(0, 0, 1, 2));
  SourceMap later;
  internSource(later, t("./abs//a.js"));
  later.appendSegment(0, Segment::mapped(0, 0, 0, 0));
  ASSERT_TRUE(chainThrough(later, earlier));
  EXPECT_EQ(texts(later.sources.entries()), (std::vector<std::string>{"abs/a.js"}));
  EXPECT_EQ(later.segments(0)[0], Segment::mapped(0, 0, 1, 2));
}

// Contents follow the source, not its index: a.js is 0 in the earlier map but 1 in the later one,
// so the empty text lands in slot 1. b.js is new and gets slot 3 with its content. c.js has no
// entry in the earlier map, so the later text survives.
TEST(ChainThrough, EarlierContentsReplaceLaterOnes) {
  SourceMap earlier;
  internSource(earlier, t("a.js"));
  internSource(earlier, t("b.js"));
  internSource(earlier, t("c.js"));
  ASSERT_TRUE(setSourceContent(earlier, 0, t("")));  // empty replaces too
  ASSERT_TRUE(setSourceContent(earlier, 1, t("B from E")));
  // c.js has no content entry in E.
  SourceMap later;
  internSource(later, t("c.js"));
  internSource(later, t("a.js"));
  internSource(later, t("m.js"));
  ASSERT_TRUE(setSourceContent(later, 0, t("C from M")));
  ASSERT_TRUE(setSourceContent(later, 1, t("A from M")));
  ASSERT_TRUE(setSourceContent(later, 2, t("M from M")));
  ASSERT_TRUE(chainThrough(later, earlier));
  EXPECT_EQ(texts(later.sources.entries()), (std::vector<std::string>{"c.js", "a.js", "m.js", "b.js"}));
  EXPECT_EQ(texts(later.sourcesContent), (std::vector<std::string>{"C from M", "", "M from M", "B from E"}));
}

// The second content has no source to belong to, so the merge must stop at the number of sources
// rather than the number of contents.
TEST(ChainThrough, IgnoresContentsBeyondTheEarlierSources) {
  SourceMap earlier;
  internSource(earlier, t("a.js"));
  earlier.sourcesContent = {t("A"), t("stray")};  // not kept by any operation; built by hand
  SourceMap later;
  ASSERT_TRUE(chainThrough(later, earlier));
  EXPECT_EQ(texts(later.sources.entries()), (std::vector<std::string>{"a.js"}));
  EXPECT_EQ(texts(later.sourcesContent), (std::vector<std::string>{"A"}));
}

struct BrokenCase {
  const char* what;
  Segment earlierSegment;  // at column 0 of line 0 of E, which has one source and one name
  ModelErrorKind kind;
};
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.what; }

class ChainThroughBrokenEarlier : public testing::TestWithParam<BrokenCase> {};

TEST_P(ChainThroughBrokenEarlier, FailsAndKeepsWhatWasRewritten) {
  const BrokenCase& c = GetParam();
  SourceMap earlier;
  internSource(earlier, t("e.js"));
  internName(earlier, t("n"));
  earlier.appendSegment(0, c.earlierSegment);
  earlier.appendSegment(1, Segment::mapped(0, 0, 7, 7, 0));
  SourceMap later;
  later.appendSegment(0, Segment::mapped(0, 0, 1, 0));  // fine
  later.appendSegment(1, Segment::mapped(0, 0, 0, 0));  // meets the broken segment
  later.appendSegment(1, Segment::mapped(1, 0, 1, 0));  // not reached
  ModelStatus status = chainThrough(later, earlier);
  ASSERT_FALSE(status) << c.what;
  EXPECT_EQ(status.error().kind, c.kind);
  EXPECT_FALSE(status.error().detail.has_value());
  EXPECT_EQ(later.segments(0)[0], Segment::mapped(0, 0, 7, 7, 0));
  EXPECT_EQ(later.segments(1)[0], Segment::mapped(0, 0, 0, 0));
  EXPECT_EQ(later.segments(1)[1], Segment::mapped(1, 0, 1, 0));
  // The later map had no sources before the call, so finding e.js here shows that the tables are
  // merged before the segments are followed, and stay merged after a failure.
  EXPECT_EQ(texts(later.sources.entries()), (std::vector<std::string>{"e.js"}));
}

// With one source and one name, index 1 is the first that is out of range. When both indices are
// wrong, the source error is the one reported.
INSTANTIATE_TEST_SUITE_P(Cases, ChainThroughBrokenEarlier,
                         testing::Values(BrokenCase{"source beyond the table", Segment::mapped(0, 1, 0, 0),
                                                    ModelErrorKind::SourceIndexOutOfRange},
                                         BrokenCase{"name beyond the table", Segment::mapped(0, 0, 0, 0, 1),
                                                    ModelErrorKind::NameIndexOutOfRange},
                                         BrokenCase{"source checked before name", Segment::mapped(0, 5, 0, 0, 5),
                                                    ModelErrorKind::SourceIndexOutOfRange}));

TEST(ChainThrough, ChainsDecodedMaps) {
  // E: line 0 col 0 -> a.js 0:0, col 5 -> a.js 0:5 "foo"; line 1 col 0 -> a.js 1:0.
  const Text earlierSources[] = {t("a.js")};
  const Text earlierNames[] = {t("foo")};
  SourceMap earlier;
  // K is +5 and L is -5. Original columns carry over from line to line, so the last segment needs
  // L to come back from 5 to 0.
  ASSERT_TRUE(decodeMappings(earlier, "AAAA,KAAKA;AACL", earlierSources, {}, earlierNames, 0, 0));
  // M, all into b.js: col 0 -> 1:0, col 3 -> 0:7, col 8 -> 0:2, col 9 -> 4:0.
  const Text laterSources[] = {t("b.js")};
  SourceMap later;
  ASSERT_TRUE(decodeMappings(later, "AACA,GADO,KAAL,CAIF", laterSources, {}, {}, 0, 0));

  ASSERT_TRUE(chainThrough(later, earlier));
  EXPECT_EQ(texts(later.sources.entries()), (std::vector<std::string>{"b.js", "a.js"}));
  EXPECT_EQ(texts(later.names.entries()), (std::vector<std::string>{"foo"}));
  const std::vector<Segment> segments(later.segments(0).begin(), later.segments(0).end());
  EXPECT_EQ(segments,
            (std::vector<Segment>{
                Segment::mapped(0, 1, 1, 0), Segment::mapped(3, 1, 0, 5, 0),  // beyond E's last segment on line 0
                Segment::mapped(8, 1, 0, 0),
                Segment::columnOnly(9),  // E has no line 4
            }));
}

}  // namespace
}  // namespace vornik
