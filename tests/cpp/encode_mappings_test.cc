#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "base/parallelism.h"
#include "format/encoded_map.h"
#include "model/decode_mappings.h"
#include "piece_runners.h"
#include "reference_lines.h"

namespace vornik {
namespace {

using testing_support::referenceEncode;
using testing_support::ReferenceLines;
using testing_support::referenceLinesOf;
using testing_support::ReferenceSegment;

// Segments by generated line, in append order.
using Lines = std::vector<std::vector<Segment>>;

SourceMap mapWithLines(const Lines& lines) {
  SourceMap map;
  map.lines.resize(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    for (const Segment& segment : lines[i]) map.appendSegment(i, segment);
  }
  return map;
}

std::string encodedText(SourceMap& map) { return std::string(encodeMappings(map).mappings.view()); }

Segment col(std::uint32_t column) { return Segment::columnOnly(column); }
Segment at(std::uint32_t column, std::uint32_t source, std::uint32_t line, std::uint32_t origColumn) {
  return Segment::mapped(column, source, line, origColumn);
}
Segment named(std::uint32_t column, std::uint32_t source, std::uint32_t line, std::uint32_t origColumn,
              std::uint32_t name) {
  return Segment::mapped(column, source, line, origColumn, name);
}

struct EncodeCase {
  const char* what;
  Lines lines;
  const char* mappings;
};
void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.what; }

class EncodeMappingsText : public testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeMappingsText, WritesTheExpectedText) {
  SourceMap map = mapWithLines(GetParam().lines);
  EXPECT_EQ(encodedText(map), GetParam().mappings) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EncodeMappingsText,
    testing::Values(
        EncodeCase{"no lines", {}, ""}, EncodeCase{"three empty lines", {{}, {}, {}}, ";;"},
        EncodeCase{"one column-only segment on line 1", {{}, {col(0)}}, ";A"},
        EncodeCase{"empty lines at the end still count", {{col(0)}, {}, {}}, "A;;"},
        // The generated column restarts on line 1; the original column goes
        // back by 5 there.
        EncodeCase{"four and five fields over two lines",
                   {{at(0, 0, 0, 0), named(5, 0, 0, 5, 0)}, {at(2, 0, 1, 0)}},
                   "AAAA,KAAKA;EACL"},
        EncodeCase{"a line is sorted before it is written", {{col(10), col(0)}}, "A,U"},
        EncodeCase{"equal columns are both written", {{col(3), col(3)}}, "G,A"},
        EncodeCase{"a column difference of 16 takes two digits", {{col(16)}}, "gB"},
        EncodeCase{"negative source", {{at(0, 1, 0, 0), at(1, 0, 0, 0)}}, "ACAA,CDAA"},
        EncodeCase{"negative original line", {{at(0, 0, 1, 0), at(1, 0, 0, 0)}}, "AACA,CADA"},
        EncodeCase{"negative original column", {{at(0, 0, 0, 1), at(1, 0, 0, 0)}}, "AAAC,CAAD"},
        EncodeCase{"negative name", {{named(0, 0, 0, 0, 1), named(1, 0, 0, 0, 0)}}, "AAAAC,CAAAD"},
        EncodeCase{"multi-digit differences", {{at(1000, 0, 123456, 16), at(1016, 0, 0, 0)}}, "w+BAgkxHgB,gBAhkxHhB"},
        EncodeCase{"the largest values",
                   {{named(4294967295u, 0, 4294967295u, 4294967295u, 4294967294u), named(4294967295u, 0, 0, 0, 0)}},
                   "+/////HA+/////H+/////H8/////H,AA//////H//////H9/////H"},
        // Source, lines, columns and names carry over from the last segment
        // with an original position, across lines and column-only segments.
        EncodeCase{"running values carry over between lines",
                   {{named(0, 2, 3, 4, 3)}, {col(1), at(2, 2, 3, 4)}, {}, {named(0, 1, 5, 1, 4)}},
                   "AEGIG;C,CAAA;;ADEHC"}));

TEST(EncodeMappings, LeavesTheMapsLinesSorted) {
  SourceMap map = mapWithLines({{col(10), col(0)}, {}, {col(7), col(2), col(2)}});
  ASSERT_EQ(encodedText(map), "A,U;;E,A,K");
  for (const GeneratedLine& line : map.lines) EXPECT_TRUE(line.isSorted);
  EXPECT_EQ(map.segments(0)[0], col(0));
  EXPECT_EQ(map.segments(2)[2], col(7));
}

TEST(EncodeMappings, EncodingAgainWritesTheMapAsItIsThen) {
  SourceMap map = mapWithLines({{col(1)}});
  ASSERT_EQ(encodedText(map), "C");
  ASSERT_EQ(encodedText(map), "C");
  map.appendSegment(0, col(3));
  EXPECT_EQ(encodedText(map), "C,E");
}

std::vector<std::string> texts(const std::vector<Text>& table) {
  std::vector<std::string> out;
  for (const Text& text : table) out.emplace_back(text.view());
  return out;
}

TEST(EncodeMappings, CopiesTheTablesAsTheyStandAtEncoding) {
  SourceMap map;
  internSource(map, Text::copyOf("a.js"));
  internSource(map, Text::copyOf("b.js"));
  ASSERT_TRUE(setSourceContent(map, 0, Text::copyOf("A")));
  internName(map, Text::copyOf("x"));
  const EncodedMap encoded = encodeMappings(map);
  internSource(map, Text::copyOf("c.js"));
  internName(map, Text::copyOf("y"));
  ASSERT_TRUE(setSourceContent(map, 2, Text::copyOf("C")));
  EXPECT_EQ(texts(encoded.sources), (std::vector<std::string>{"a.js", "b.js"}));
  EXPECT_EQ(texts(encoded.sourcesContent), (std::vector<std::string>{"A"}));
  EXPECT_EQ(texts(encoded.names), (std::vector<std::string>{"x"}));
}

// Generates the lines of canonical mappings texts, the form the encoder
// writes: each line in column order, and nothing after the last segment.
// Such a text (referenceEncode) must survive decoding and encoding unchanged.
class CanonicalMappings {
 public:
  CanonicalMappings(std::uint32_t seed, std::uint32_t sources, std::uint32_t names)
      : random_(seed), sources_(sources), names_(names) {}

  ReferenceLines next() {
    ReferenceLines lines(pick(0, 12));
    for (std::size_t line = 0; line < lines.size(); ++line) {
      // Empty lines anywhere but last.
      const std::uint32_t segments = line + 1 == lines.size() ? pick(1, 6) : pick(0, 6);
      std::int64_t column = 0;
      for (std::uint32_t i = 0; i < segments; ++i) {
        ReferenceSegment segment;
        column += step(column, 0);
        segment.generatedColumn = column;
        if (sources_ != 0 && pick(0, 3) != 0) {
          segment.fields = 4;
          segment.source = pick(0, sources_ - 1);
          line_ += step(line_, -line_);
          column_ += step(column_, -column_);
          segment.originalLine = line_;
          segment.originalColumn = column_;
          if (names_ != 0 && pick(0, 1) == 0) {
            segment.fields = 5;
            segment.name = pick(0, names_ - 1);
          }
        }
        lines[line].push_back(segment);
      }
    }
    return lines;
  }

 private:
  static constexpr std::int64_t kMax = 4294967295;

  std::uint32_t pick(std::uint32_t lo, std::uint32_t hi) {
    return std::uniform_int_distribution<std::uint32_t>(lo, hi)(random_);
  }

  // A delta from `value`, at least `least`, keeping the result within 32 bits:
  // mostly small, sometimes several digits long, now and then to the limits.
  std::int64_t step(std::int64_t value, std::int64_t least) {
    std::int64_t delta;
    switch (pick(0, 9)) {
      case 0: delta = kMax - value; break;
      case 1: delta = -value; break;
      case 2: delta = std::int64_t{pick(0, 1u << 30)} - (1 << 29); break;
      case 3: delta = std::int64_t{pick(0, 4000)} - 2000; break;
      default: delta = std::int64_t{pick(0, 40)} - 10; break;
    }
    if (delta < least) delta = least;
    if (value + delta > kMax) delta = kMax - value;
    return delta;
  }

  std::mt19937 random_;
  std::uint32_t sources_;
  std::uint32_t names_;
  // Original positions, carried over between lines.
  std::int64_t line_ = 0;
  std::int64_t column_ = 0;
};

// "<prefix><i><suffix>", built by appending (GCC 12 misreads the
// operator+ chain as an overlapping copy).
Text numbered(const char* prefix, std::uint32_t i, const char* suffix) {
  std::string text = prefix;
  text += std::to_string(i);
  text += suffix;
  return Text::adopt(std::move(text));
}

// A large map for the pieces test: `lines` lines of up to `perLine`
// segments in any column order; `namedLines` and `mappedLines` say which lines
// may hold names and original positions, so that some pieces have none and
// start from values that pieces far before them left.
Lines largeLines(std::mt19937& rng, std::size_t lines, std::uint32_t perLine, std::size_t namedLines,
                 std::size_t mappedLines) {
  Lines out(lines);
  for (std::size_t l = 0; l < lines; ++l) {
    const std::uint32_t count = rng() % 9 == 0 ? 0 : static_cast<std::uint32_t>(rng() % (perLine + 1));
    for (std::uint32_t k = 0; k < count; ++k) {
      const std::uint32_t column = rng() % 4 == 0 ? static_cast<std::uint32_t>(rng()) : rng() % 500;
      const std::uint32_t kind = l < mappedLines ? rng() % 3 : 0;
      if (kind == 0) {
        out[l].push_back(col(column));
      } else if (kind == 1 || l >= namedLines) {
        out[l].push_back(at(column, rng() % 5, rng() % 100000, rng() % 300));
      } else {
        out[l].push_back(named(column, rng() % 5, rng() % 100000, rng() % 300, rng() % 4000));
      }
    }
  }
  return out;
}

// Large maps are encoded in pieces, cut inside long lines too; the text, and
// the sorted lines left behind, are those of one pass, whether names and
// original positions are everywhere, only in the first lines, or nowhere, and
// whether the map has many lines, a few long ones, or one (a minified map).
TEST(EncodeMappings, InPiecesGivesTheOnePassText) {
  std::mt19937 rng(77);
  const struct {
    std::size_t lines;
    std::uint32_t perLine;
    std::size_t namedLines, mappedLines;
  } cases[] = {{3000, 60, 3000, 3000}, {3000, 60, 5, 3000}, {3000, 60, 0, 3000}, {3000, 60, 0, 2},
               {3000, 60, 1, 1},       {3000, 60, 0, 0},    {1, 200000, 1, 1},   {1, 200000, 0, 1},
               {1, 200000, 0, 0},      {7, 40000, 7, 7},    {7, 40000, 0, 3}};
  for (const auto& c : cases) {
    // Line lengths are drawn at random; few long lines may draw too few.
    Lines lines;
    std::size_t drawn = 0;
    while (drawn < ParallelPolicy{}.encodeSegments) {
      lines = largeLines(rng, c.lines, c.perLine, c.namedLines, c.mappedLines);
      drawn = 0;
      for (const auto& line : lines) drawn += line.size();
    }
    SourceMap once = mapWithLines(lines);
    ASSERT_GE(once.segmentCount(), ParallelPolicy{}.encodeSegments) << c.lines;
    const EncodedMap a = encodeMappings(once);
    EXPECT_EQ(a.mappings.view(), referenceEncode(referenceLinesOf(once))) << c.lines << " lines";
    for (const ForEachPiece& pieces :
         {ForEachPiece(testing_support::lastFirst), ForEachPiece(testing_support::eachOnAThread)}) {
      for (const std::size_t count : {std::size_t{2}, std::size_t{3}, ParallelPolicy{}.encodePieces}) {
        SourceMap inPieces = mapWithLines(lines);
        const EncodedMap b = encodeMappings(inPieces, Pieces{pieces, count});
        EXPECT_EQ(a.mappings.view(), b.mappings.view()) << c.lines << " lines, " << c.namedLines << " named, "
                                                        << c.mappedLines << " mapped, " << count << " pieces";
        EXPECT_EQ(once, inPieces);
      }
    }
  }
}

TEST(EncodeMappings, RoundTripsCanonicalTextsThroughDecoding) {
  std::mt19937 sizes(11);
  for (std::uint32_t round = 0; round < 4000; ++round) {
    const std::uint32_t sourceCount = round % 7 == 0 ? 0 : 1 + sizes() % 70;
    const std::uint32_t nameCount = round % 5 == 0 ? 0 : 1 + sizes() % 70;
    std::vector<Text> sources;
    std::vector<Text> names;
    for (std::uint32_t i = 0; i < sourceCount; ++i) sources.push_back(numbered("s", i, ".js"));
    for (std::uint32_t i = 0; i < nameCount; ++i) names.push_back(numbered("n", i, ""));

    CanonicalMappings generator(round, sourceCount, nameCount);
    const ReferenceLines lines = generator.next();
    const std::string text = referenceEncode(lines);
    SourceMap map;
    ASSERT_TRUE(decodeMappings(map, text, sources, {}, names, 0, 0)) << "text " << text;
    ASSERT_EQ(referenceLinesOf(map), lines) << "text " << text;
    ASSERT_EQ(encodedText(map), text) << "round " << round;
  }
}

}  // namespace
}  // namespace vornik
