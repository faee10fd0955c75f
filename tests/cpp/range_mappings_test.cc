// Range segments (ECMA-426's range mappings proposal): reading a
// "rangeMappings" text, the lookup that honours them, writing them, and
// chaining maps that hold them, checked against a lookup through both maps
// at every position of a grid.
#include "model/range_mappings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "format/encoded_map.h"
#include "model/chain_through.h"
#include "model/decode_mappings.h"
#include "model/mapping_line.h"
#include "model/range_lookup.h"
#include "piece_runners.h"
#include "reference_vlq.h"

namespace vornik {
namespace {

// A map of `mappings` over the sources s0.js, s1.js and the names n0, n1,
// its range segments marked by `ranges`.
SourceMap decoded(std::string_view mappings, std::string_view ranges = {}) {
  SourceMap map;
  const std::vector<Text> sources = {Text::copyOf("s0.js"), Text::copyOf("s1.js")};
  const std::vector<Text> names = {Text::copyOf("n0"), Text::copyOf("n1")};
  EXPECT_TRUE(decodeMappings(map, mappings, sources, {}, names, 0, 0));
  EXPECT_TRUE(markRangeMappings(map, ranges));
  return map;
}

// A line of `count` segments, segment i at column i from s0.js 0:i.
std::string lineOf(std::size_t count) {
  std::string line = count == 0 ? "" : "AAAA";
  for (std::size_t i = 1; i < count; ++i) line += ",CAAC";
  return line;
}

// The mappings text of lines of segments {column, original line, original
// column}, all from source 0.
std::string mappingsOf(const std::vector<std::vector<std::array<std::int64_t, 3>>>& lines) {
  std::string text;
  std::int64_t line = 0, column = 0;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    if (l != 0) text += ';';
    std::int64_t generated = 0;
    for (std::size_t k = 0; k < lines[l].size(); ++k) {
      const auto& [g, ol, oc] = lines[l][k];
      if (k != 0) text += ',';
      using testing_support::vlq;
      text += vlq(g - generated) + vlq(0) + vlq(ol - line) + vlq(oc - column);
      generated = g;
      line = ol;
      column = oc;
    }
  }
  return text;
}

// The store indices of the range segments, line by line.
std::vector<std::vector<std::uint32_t>> marked(const SourceMap& map) {
  std::vector<std::vector<std::uint32_t>> lines;
  for (const GeneratedLine& run : map.lines) {
    lines.emplace_back();
    for (std::uint32_t k = 0; k < run.count; ++k) {
      if (map.isRange(run.first + k)) lines.back().push_back(k);
    }
  }
  return lines;
}

TEST(RangeMappings, MarkTheSegmentsTheirNumbersName) {
  // The proposal's example: "ABCgB;;B" marks segments 0, 1, 3 and 35 of line
  // 0 and segment 1 of line 2.
  const SourceMap map = decoded(lineOf(40) + ";;" + lineOf(3), "ABCgB;;B");
  EXPECT_EQ(marked(map), (std::vector<std::vector<std::uint32_t>>{{0, 1, 3, 35}, {}, {1}}));
  const std::vector<std::tuple<const char*, std::string, std::string, std::vector<std::vector<std::uint32_t>>>> cases =
      {
          {"an empty text marks nothing", lineOf(2), "", {{}}},
          {"lines after the map's may be given empty", lineOf(2), "B;;;", {{1}}},
          {"a line without an entry", lineOf(2) + ";" + lineOf(2), ";A", {{}, {0}}},
          {"a number of two digits", lineOf(40), "gB", {{32}}},
      };
  for (const auto& [what, mappings, ranges, expected] : cases) {
    EXPECT_EQ(marked(decoded(mappings, ranges)), expected) << what;
  }
}

TEST(RangeMappings, AreRefusedWhereTheyNameNoRangeSegment) {
  const std::vector<std::tuple<const char*, std::string, std::string, std::string>> cases = {
      {"a byte that is no digit", lineOf(2), "A!", "a byte that is no Base64 digit (its line 0, byte 1)"},
      {"a comma", lineOf(2), "A,B", "a byte that is no Base64 digit (its line 0, byte 1)"},
      {"a distance of 0", lineOf(2), "AA", "a distance of 0 names the segment before again (its line 0, byte 1)"},
      {"an index beyond the line", lineOf(2), "C", "segment 2 is named, and the line has 2 (its line 0, byte 0)"},
      {"a line beyond the map", lineOf(2), ";A", "segment 0 is named, and the line has 0 (its line 1, byte 1)"},
      {"a segment without an original position", "A,CAAC", "A",
       "segment 0 is named, which has no original position (its line 0, byte 0)"},
      {"a number left open", lineOf(2), "g", "the text ends inside a number (its line 0, byte 0)"},
      {"a number of 2^32", lineOf(2), "ggggggE", "a number of 2^32 or more (its line 0, byte 0)"},
  };
  for (const auto& [what, mappings, ranges, detail] : cases) {
    SourceMap map;
    const std::vector<Text> sources = {Text::copyOf("s0.js")};
    ASSERT_TRUE(decodeMappings(map, mappings, sources, {}, {}, 0, 0)) << what;
    const ModelStatus status = markRangeMappings(map, ranges);
    ASSERT_FALSE(status) << what;
    EXPECT_EQ(status.error().detail, "rangeMappings: " + detail) << what;
  }
}

TEST(RangeMappings, FollowTheLinesOfTheMappingsMovedByTheLineOffset) {
  SourceMap map;
  const std::vector<Text> sources = {Text::copyOf("s0.js")};
  ASSERT_TRUE(decodeMappings(map, lineOf(2) + ";" + lineOf(3), sources, {}, {}, 2, 0));
  ASSERT_TRUE(markRangeMappings(map, "A;C", 2));
  EXPECT_EQ(marked(map), (std::vector<std::vector<std::uint32_t>>{{}, {}, {0}, {2}}));
  // A line that the offset moves before line 0 was dropped, its entry too.
  SourceMap dropped;
  ASSERT_TRUE(decodeMappings(dropped, lineOf(2) + ";" + lineOf(3), sources, {}, {}, -1, 0));
  ASSERT_TRUE(markRangeMappings(dropped, "B;C", -1));
  EXPECT_EQ(marked(dropped), (std::vector<std::vector<std::uint32_t>>{{2}}));
}

using Place = std::tuple<std::uint32_t, std::uint32_t>;                               // generated line, column
using Original = std::tuple<std::string, std::uint32_t, std::uint32_t, std::string>;  // source, line, column, name

std::optional<Original> originalAt(const SourceMap& map, const RangeLookup& lookup, Place at) {
  const std::optional<RangePiece> piece = lookup.find(std::get<0>(at), std::get<1>(at));
  if (!piece || !piece->mapped.hasOriginal()) return std::nullopt;
  const Segment& s = piece->mapped;
  return Original{std::string(map.sources[s.source].view()), s.originalLine, s.originalColumn,
                  s.hasName() ? std::string(map.names[s.name].view()) : ""};
}

// The positions of the proposal's conformance cases (source-map-tests,
// range-mappings-proposal-tests.json), on maps written after their
// descriptions: one range; a range through a newline; one whose original
// column is not 0 (the case's own map); several ranges among plain segments;
// a range at an index of two digits.
TEST(RangeLookup, GivesThePositionsOfTheProposalsCases) {
  struct Case {
    const char* what;
    std::string mappings, ranges;
    std::vector<std::pair<Place, std::optional<std::tuple<std::uint32_t, std::uint32_t>>>> positions;
  };
  const auto at = [](std::uint32_t line, std::uint32_t column) { return std::tuple{line, column}; };
  const std::vector<Case> cases = {
      {"simple", ";CAAA", ";A", {{{1, 1}, at(0, 0)}, {{1, 2}, at(0, 1)}, {{1, 3}, at(0, 2)}}},
      {"newline", "CAAA", "A", {{{0, 1}, at(0, 0)}, {{0, 7}, at(0, 6)}, {{1, 0}, at(1, 0)}, {{1, 2}, at(1, 2)}}},
      {"newline, nonzero column",
       "CAAG",
       "A",
       {{{0, 1}, at(0, 3)}, {{0, 4}, at(0, 6)}, {{1, 0}, at(1, 0)}, {{1, 2}, at(1, 2)}}},
      // col 1 -> 0:0 range, col 15 -> 0:16 range, col 35 -> 0:35, col 36 -> 0:38 range
      {"multiple mappings",
       mappingsOf({{}, {{1, 0, 0}, {15, 0, 16}, {35, 0, 35}, {36, 0, 38}}}),
       ";ABC",
       {{{1, 1}, at(0, 0)},
        {{1, 2}, at(0, 1)},
        {{1, 16}, at(0, 17)},
        {{1, 18}, at(0, 19)},
        {{1, 30}, at(0, 31)},
        {{1, 34}, at(0, 35)},
        {{1, 35}, at(0, 35)},
        {{1, 36}, at(0, 38)},
        {{1, 40}, at(0, 42)}}},
      // 36 segments, col i -> 0:i; ranges at 0, 2 and 35 (distance 33: "hB")
      {"an index of two digits",
       lineOf(36),
       "AChB",
       {{{0, 0}, at(0, 0)}, {{0, 1}, at(0, 1)}, {{0, 3}, at(0, 3)}, {{0, 35}, at(0, 35)}, {{0, 45}, at(0, 45)}}},
      {"before the first segment of a later line the range runs on",
       "CAAA;;EAAE",
       "A",
       {{{1, 5}, at(1, 5)}, {{2, 1}, at(2, 1)}, {{2, 2}, at(0, 2)}, {{3, 0}, std::nullopt}}},
      {"a plain segment ends it, also for the lines after",
       "CAAA,EAAE;;",
       "A",
       {{{0, 2}, at(0, 1)}, {{0, 9}, at(0, 2)}, {{1, 4}, std::nullopt}}},
  };
  for (const Case& c : cases) {
    SourceMap map = decoded(c.mappings, c.ranges);
    for (std::size_t l = 0; l < map.lines.size(); ++l) sortSegments(map, l);
    const RangeLookup lookup(map);
    for (const auto& [place, expected] : c.positions) {
      const std::optional<Original> got = originalAt(map, lookup, place);
      SCOPED_TRACE(testing::Message() << c.what << " at " << std::get<0>(place) << ":" << std::get<1>(place));
      ASSERT_EQ(got.has_value(), expected.has_value());
      if (got) {
        EXPECT_EQ((std::tuple{std::get<1>(*got), std::get<2>(*got)}), *expected);
      }
    }
  }
}

TEST(RangeLookup, NamesOnlyTheStartOfARangeAndLosesAPositionBeyond32Bits) {
  SourceMap map = decoded("AAAAA;;", "A");
  const RangeLookup lookup(map);
  EXPECT_EQ(originalAt(map, lookup, {0, 0}), (Original{"s0.js", 0, 0, "n0"}));
  EXPECT_EQ(originalAt(map, lookup, {0, 3}), (Original{"s0.js", 0, 3, ""}));
  EXPECT_EQ(originalAt(map, lookup, {5, 3}), (Original{"s0.js", 5, 3, ""}));
  SourceMap far = decoded("AA" + testing_support::vlq(4294967295) + "A", "A");  // original line 2^32 - 1
  const RangeLookup farLookup(far);
  EXPECT_TRUE(originalAt(far, farLookup, {0, 0}));
  EXPECT_FALSE(originalAt(far, farLookup, {1, 0})) << "one line down is beyond 32 bits";
}

TEST(RangeMappings, AreWrittenAsTheyReadAndMoveWithTheirSegmentsWhenSorted) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {lineOf(40) + ";;" + lineOf(3), "ABCgB;;B"},
      {lineOf(3) + ";" + lineOf(3) + ";" + lineOf(3), ";C"},
      {lineOf(3), "A"},
  };
  for (const auto& [mappings, ranges] : cases) {
    SourceMap map = decoded(mappings, ranges);
    const EncodedMap encoded = encodeMappings(map);
    ASSERT_TRUE(encoded.rangeMappings) << ranges;
    EXPECT_EQ(encoded.rangeMappings->view(), ranges);
    EXPECT_EQ(encoded.mappings.view(), mappings);
  }
  EXPECT_FALSE(encodeMappings(*std::make_unique<SourceMap>(decoded(lineOf(3)))).rangeMappings) << "none marked";
  // Appended out of order: the range at column 9 is index 2 once sorted.
  SourceMap unsorted;
  internSource(unsorted, Text::copyOf("a.js"));
  unsorted.appendSegment(0, Segment::mapped(9, 0, 0, 9), true);
  unsorted.appendSegment(0, Segment::mapped(0, 0, 0, 0));
  unsorted.appendSegment(0, Segment::mapped(4, 0, 0, 4), true);
  const EncodedMap encoded = encodeMappings(unsorted);
  EXPECT_EQ(encoded.mappings.view(), "AAAA,IAAI,KAAK");
  ASSERT_TRUE(encoded.rangeMappings);
  EXPECT_EQ(encoded.rangeMappings->view(), "BB");
}

// ---- Chaining ----

// A random map over the sources s0.js, s1.js and names n0, n1: up to six
// lines of up to four segments at columns below 16, each mapped (to lines
// below 8, columns below 20) or not, some of the mapped ones ranges,
// appended in any order.
SourceMap randomMap(std::mt19937& rng, bool ranges) {
  SourceMap map;
  internSource(map, Text::copyOf("s0.js"));
  internSource(map, Text::copyOf("s1.js"));
  internName(map, Text::copyOf("n0"));
  internName(map, Text::copyOf("n1"));
  const std::size_t lines = 1 + rng() % 6;
  for (std::size_t l = 0; l < lines; ++l) {
    const std::size_t count = rng() % 5;
    for (std::size_t k = 0; k < count; ++k) {
      const std::uint32_t column = rng() % 16;
      if (rng() % 5 == 0) {
        map.appendSegment(l, Segment::columnOnly(column));
        continue;
      }
      const std::uint32_t name = rng() % 3 == 0 ? static_cast<std::uint32_t>(rng() % 2) : kNoIndex;
      map.appendSegment(l, Segment::mapped(column, rng() % 2, rng() % 8, rng() % 20, name), ranges && rng() % 5 < 2);
    }
  }
  return map;
}

// The segments line by line, for a failure's message: column, then source,
// line, column and name, "R" for a range.
std::string describe(const SourceMap& map) {
  std::ostringstream text;
  for (std::size_t l = 0; l < map.lines.size(); ++l) {
    text << "\n  " << l << ":";
    const GeneratedLine& run = map.lines[l];
    for (std::uint32_t k = 0; k < run.count; ++k) {
      const Segment& s = map.segmentStore[run.first + k];
      text << " " << s.generatedColumn;
      if (s.hasOriginal()) text << "->" << s.source << "/" << s.originalLine << ":" << s.originalColumn;
      if (s.hasName()) text << "#" << s.name;
      if (map.isRange(run.first + k)) text << "R";
    }
  }
  return text.str();
}

void sortLines(SourceMap& map) {
  for (std::size_t l = 0; l < map.lines.size(); ++l) sortSegments(map, l);
}

// At every position of a grid: the result's range-aware lookup gives what
// the earlier map's gives for what the later map's gives. Not at a column
// where the later map has several segments: which of them a lookup meets
// first depends on how many segments the line holds, and segments that the
// result gains on the line may change it.
void expectComposition(const SourceMap& result, SourceMap later, SourceMap earlier, const std::string& label) {
  sortLines(later);
  sortLines(earlier);
  SourceMap sorted = result.deepCopy();
  sortLines(sorted);
  const RangeLookup laterLookup(later), earlierLookup(earlier), resultLookup(sorted);
  for (std::uint32_t line = 0; line < 10; ++line) {
    for (std::uint32_t column = 0; column < 40; ++column) {
      if (line < later.lines.size()) {
        const std::span<const Segment> segments = later.segments(line);
        if (std::count_if(segments.begin(), segments.end(),
                          [&](const Segment& s) { return s.generatedColumn == column; }) > 1) {
          continue;
        }
      }
      std::optional<Original> expected;
      if (const std::optional<RangePiece> first = laterLookup.find(line, column);
          first && first->mapped.hasOriginal()) {
        expected = originalAt(earlier, earlierLookup, {first->mapped.originalLine, first->mapped.originalColumn});
      }
      ASSERT_EQ(originalAt(sorted, resultLookup, {line, column}), expected)
          << label << " at " << line << ":" << column << "\nlater:" << describe(later)
          << "\nearlier:" << describe(earlier) << "\nresult:" << describe(sorted);
    }
  }
}

TEST(ChainRanges, EveryPositionMapsThroughBothMaps) {
  std::mt19937 rng(11);
  for (int round = 0; round < 3000; ++round) {
    const bool laterRanges = round % 3 != 0;
    const bool earlierRanges = round % 3 != 1;
    const SourceMap later = randomMap(rng, laterRanges);
    const SourceMap earlier = randomMap(rng, earlierRanges);
    SourceMap result = later.deepCopy();
    SourceMap through = earlier.deepCopy();
    ASSERT_TRUE(chainThrough(result, through)) << round;
    expectComposition(result, later.deepCopy(), earlier.deepCopy(), "round " + std::to_string(round));
    if (HasFatalFailure()) return;
    // In pieces (one step on several threads where the later map has no
    // ranges) the result is the same; checked on every tenth pair, as each
    // check starts threads.
    if (round % 10 != 0) continue;
    SourceMap inPieces = later.deepCopy();
    SourceMap throughPieces = earlier.deepCopy();
    ASSERT_TRUE(chainThroughInPieces(inPieces, throughPieces, Pieces{testing_support::eachOnAThread, 3}));
    ASSERT_EQ(inPieces, result) << "round " << round << " in pieces";
  }
}

// A range map gives the same positions alone and chained under a map with
// a segment at every column (a formatter that keeps every character).
TEST(ChainRanges, ARangeMapUnderAMapOfEveryColumnGivesItsOwnPositions) {
  const SourceMap range = decoded("CAAG,KAAK;;EAAE", "A;;A");
  SourceMap every;
  internSource(every, Text::copyOf("mid.js"));
  for (std::uint32_t l = 0; l < 5; ++l) {
    for (std::uint32_t c = 0; c < 30; ++c) every.appendSegment(l, Segment::mapped(c, 0, l, c));
  }
  SourceMap result = every.deepCopy();
  SourceMap earlier = range.deepCopy();
  ASSERT_TRUE(chainThrough(result, earlier));
  EXPECT_FALSE(result.hasRanges()) << "every segment of the result is plain";
  SourceMap alone = range.deepCopy();
  sortLines(alone);
  const RangeLookup aloneLookup(alone), resultLookup(result);
  for (std::uint32_t l = 0; l < 5; ++l) {
    for (std::uint32_t c = 0; c < 30; ++c) {
      EXPECT_EQ(originalAt(result, resultLookup, {l, c}), originalAt(alone, aloneLookup, {l, c})) << l << ":" << c;
    }
  }
}

TEST(ChainRanges, RangesThatAllCoverOneLongStretchAreRefused) {
  // 5,000 range segments, each on a line of its own, each covering line 0 of
  // an earlier map of 5,000 segments there: 25 million new segments.
  SourceMap later;
  internSource(later, Text::copyOf("mid.js"));
  for (std::uint32_t l = 0; l < 5000; ++l) later.appendSegment(l, Segment::mapped(0, 0, 0, 0), true);
  SourceMap earlier;
  internSource(earlier, Text::copyOf("a.js"));
  for (std::uint32_t c = 0; c < 5000; ++c) earlier.appendSegment(0, Segment::mapped(c, 0, 0, c));
  const ModelStatus status = chainThrough(later, earlier);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().kind, ModelErrorKind::ValueTooLarge);
  EXPECT_EQ(status.error().detail, "range segments split into more segments than the maps' sizes allow");
}

}  // namespace
}  // namespace vornik
