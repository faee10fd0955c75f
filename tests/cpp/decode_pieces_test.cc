#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "model/decode_mappings.h"
#include "piece_runners.h"
#include "vlq_text.h"

namespace vornik {
namespace {

using testing_support::appendVlq;
using testing_support::eachOnAThread;
using testing_support::lastFirst;

// A mappings text of `lines` lines; `faults` makes some of its values or bytes
// wrong (a bad byte, a value that goes negative or past the tables).
std::string randomMappings(std::mt19937& rng, int lines, bool faults) {
  std::string text;
  std::int64_t source = 0, line = 0, column = 0, name = 0;
  for (int l = 0; l < lines; ++l) {
    if (l) text += ';';
    const int segments = static_cast<int>(rng() % 6);
    for (int s = 0; s < segments; ++s) {
      if (s) text += ',';
      appendVlq(text, static_cast<std::int64_t>(rng() % 40) - (rng() % 8 == 0 ? 3 : 0));
      const unsigned kind = rng() % 10;
      if (kind == 0) continue;  // one field
      const std::int64_t nextSource = static_cast<std::int64_t>(rng() % 3);
      appendVlq(text, nextSource - source);
      source = nextSource;
      const std::int64_t lineDelta = line > 2 ? static_cast<std::int64_t>(rng() % 5) - 2 : static_cast<std::int64_t>(rng() % 3);
      appendVlq(text, lineDelta);
      line += lineDelta;
      const std::int64_t columnDelta = column > 10 ? static_cast<std::int64_t>(rng() % 21) - 10 : static_cast<std::int64_t>(rng() % 10);
      appendVlq(text, columnDelta);
      column += columnDelta;
      if (kind < 5) {
        const std::int64_t nextName = static_cast<std::int64_t>(rng() % 4);
        appendVlq(text, nextName - name);
        name = nextName;
      }
    }
    if (faults && rng() % 97 == 0) {
      const char* bad[] = {"!", "D", "AF", "ACAA", "AAAAF", "AAF", "g", "+/////////+H"};
      if (segments) text += ',';
      text += bad[rng() % 8];
    }
  }
  return text;
}

std::vector<Text> texts(std::initializer_list<const char*> items) {
  std::vector<Text> out;
  for (const char* item : items) out.push_back(Text::copyOf(item));
  return out;
}

// Decoding in pieces gives what one pass gives: the same map, the same error.
TEST(DecodeInPieces, GivesWhatOnePassGives) {
  const std::vector<Text> sources = texts({"a.js", "b.js", "./a.js"});
  const std::vector<Text> contents = texts({"A", "B"});
  const std::vector<Text> names = texts({"w", "x", "y", "z"});
  std::mt19937 rng(1234);
  int failures = 0;
  for (int round = 0; round < 1500; ++round) {
    const bool faults = round % 3 == 0;
    const std::string text = randomMappings(rng, 1 + static_cast<int>(rng() % 60), faults);
    const std::int64_t lineOffset = static_cast<std::int64_t>(rng() % 7) - 3;
    const std::int64_t columnOffset = static_cast<std::int64_t>(rng() % 8) - 2;
    SourceMap once;
    const ModelStatus expected = decodeMappings(once, text, sources, contents, names, lineOffset, columnOffset);
    failures += expected.has_value();
    const std::size_t pieces = 2 + rng() % 7;
    const ForEachPiece runners[] = {ForEachPiece(lastFirst), ForEachPiece(eachOnAThread)};
    for (const ForEachPiece& runner : runners) {
      SourceMap inPieces;
      const ModelStatus got =
          decodeMappingsInPieces(inPieces, text, sources, contents, names, lineOffset, columnOffset,
                                 Pieces{runner, pieces});
      ASSERT_EQ(got, expected) << text;
      ASSERT_EQ(inPieces, once) << text;
    }
  }
  // Both outcomes were exercised.
  EXPECT_GT(failures, 50);
  EXPECT_LT(failures, 1400);
}

TEST(DecodeInPieces, LineLimitAcrossPiecesIsReported) {
  // Ten empty lines, then a segment on the first line past the limit.
  const std::string text = std::string(10, ';') + "AAAA;AAAA";
  SourceMap map;
  const ModelStatus status = decodeMappingsInPieces(map, text, texts({"a.js"}), {}, {}, kMaxGeneratedLines - 10,
                                                    0, Pieces{lastFirst, 4});
  ASSERT_TRUE(status);
  EXPECT_EQ(status->kind, ModelErrorKind::ValueTooLarge);
  EXPECT_EQ(status->detail, "generated line 16777216 is beyond the limit of 16777216 lines");
}

// Original lines and columns up to 2^32 - 1 are valid; within a piece they can
// move by more than 32 bits hold, and still give what one pass gives.
TEST(DecodeInPieces, ValuesThatMoveBeyondThirtyTwoBitsWithinAPiece) {
  struct Case {
    std::int64_t lineDelta, columnDelta;
  };
  for (const Case& c : {Case{4294967295, 0}, Case{0, 4294967295}, Case{3000000000, 3000000000}, Case{2147483648, 1}}) {
    std::string text;
    for (int l = 0; l < 40; ++l) {
      if (l) text += ';';
      appendVlq(text, 0);
      appendVlq(text, 0);
      // Up on the line in the middle of the text, back down on the next one.
      const std::int64_t sign = l == 20 ? 1 : l == 21 ? -1 : 0;
      appendVlq(text, sign * c.lineDelta);
      appendVlq(text, sign * c.columnDelta);
    }
    SourceMap once;
    ASSERT_FALSE(decodeMappings(once, text, texts({"a.js"}), {}, {}, 0, 0)) << text;
    SourceMap inPieces;
    ASSERT_FALSE(decodeMappingsInPieces(inPieces, text, texts({"a.js"}), {}, {}, 0, 0, Pieces{lastFirst, 4}));
    EXPECT_EQ(inPieces, once) << text;
    EXPECT_EQ(inPieces.segments(20)[0].originalLine, static_cast<std::uint32_t>(c.lineDelta));
  }
}

}  // namespace
}  // namespace vornik
