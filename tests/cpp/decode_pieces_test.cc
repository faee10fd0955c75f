#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "model/decode_mappings.h"
#include "model/mappings_pieces.h"
#include "piece_runners.h"
#include "reference_vlq.h"

namespace vornik {
namespace {

using testing_support::appendVlq;
using testing_support::eachOnAThread;
using testing_support::lastFirst;
using testing_support::vlq;

// How the lines of a random text look.
struct Shape {
  const char* label;
  int maxLines;                // 1 to this many lines
  unsigned segments;           // 0 to this many - 1 segments a line
  unsigned emptyLines = 0;     // one line in this many is empty (0: only by chance)
  unsigned emptySegments = 0;  // one place in this many gets an extra "," (0: none)
  unsigned descents = 8;       // one generated column in this many goes back by 3
  unsigned faultLines = 97;    // with faults, one line in this many ends in one
  unsigned faultSegments = 0;  // with faults, one segment in this many follows one (0: none)
};
const char* const kFaults[] = {"!", "D", "AF", "ACAA", "AAAAF", "AAF", "g", "+/////////+H"};
constexpr Shape kShortLines{"short lines", 60, 6};

// A mappings text of `lines` lines; `faults` makes some of its values or bytes
// wrong (a bad byte, a value that goes negative or past the tables).
std::string randomMappings(std::mt19937& rng, int lines, bool faults, const Shape& shape = kShortLines) {
  std::string text;
  std::int64_t source = 0, line = 0, column = 0, name = 0;
  const auto maybeEmptySegment = [&] {
    if (shape.emptySegments && rng() % shape.emptySegments == 0) text += ',';
  };
  for (int l = 0; l < lines; ++l) {
    if (l) text += ';';
    int segments = static_cast<int>(rng() % shape.segments);
    if (shape.emptyLines && rng() % shape.emptyLines == 0) segments = 0;
    maybeEmptySegment();
    for (int s = 0; s < segments; ++s) {
      if (s) {
        text += ',';
        maybeEmptySegment();
      }
      if (faults && shape.faultSegments && rng() % shape.faultSegments == 0)
        text += kFaults[rng() % 8] + std::string(",");
      appendVlq(text, static_cast<std::int64_t>(rng() % 40) - (rng() % shape.descents == 0 ? 3 : 0));
      const unsigned kind = rng() % 10;
      if (kind == 0) continue;  // one field
      const std::int64_t nextSource = static_cast<std::int64_t>(rng() % 3);
      appendVlq(text, nextSource - source);
      source = nextSource;
      const std::int64_t lineDelta =
          line > 2 ? static_cast<std::int64_t>(rng() % 5) - 2 : static_cast<std::int64_t>(rng() % 3);
      appendVlq(text, lineDelta);
      line += lineDelta;
      const std::int64_t columnDelta =
          column > 10 ? static_cast<std::int64_t>(rng() % 21) - 10 : static_cast<std::int64_t>(rng() % 10);
      appendVlq(text, columnDelta);
      column += columnDelta;
      if (kind < 5) {
        const std::int64_t nextName = static_cast<std::int64_t>(rng() % 4);
        appendVlq(text, nextName - name);
        name = nextName;
      }
    }
    if (segments) maybeEmptySegment();
    if (faults && rng() % shape.faultLines == 0) {
      if (segments) text += ',';
      text += kFaults[rng() % 8];
    }
  }
  return text;
}

std::vector<Text> texts(std::initializer_list<const char*> items) {
  std::vector<Text> out;
  for (const char* item : items) out.push_back(Text::copyOf(item));
  return out;
}

// A fresh map holding the tables that decoding `sources`, `contents` and
// `names` adds, and the translations of their indices, for calling
// decodeInPieces on its own.
struct Tables {
  SourceMap map;
  std::vector<std::uint32_t> sourceIndex, nameIndex;
};
Tables tablesOf(const std::vector<Text>& sources, const std::vector<Text>& contents, const std::vector<Text>& names) {
  Tables tables;
  for (const Text& source : sources) tables.sourceIndex.push_back(internSource(tables.map, source));
  for (const Text& name : names) tables.nameIndex.push_back(internName(tables.map, name));
  for (std::size_t i = 0; i < contents.size() && i < sources.size(); ++i) {
    EXPECT_TRUE(setSourceContent(tables.map, tables.sourceIndex[i], contents[i]));
  }
  return tables;
}

// True when decodeInPieces placed `text` in pieces itself, without the
// one-pass decoder, into a map equal to `once`.
bool placedInPieces(const std::string& text, const std::vector<Text>& sources, const std::vector<Text>& contents,
                    const std::vector<Text>& names, std::int64_t lineOffset, std::int64_t columnOffset,
                    std::size_t pieces, const SourceMap& once) {
  Tables tables = tablesOf(sources, contents, names);
  if (!decodeInPieces(tables.map, text, tables.sourceIndex, tables.nameIndex, lineOffset, columnOffset,
                      Pieces{eachOnAThread, pieces})) {
    return false;
  }
  EXPECT_EQ(tables.map, once) << text;
  return true;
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
    failures += !expected;
    const std::size_t pieces = 2 + rng() % 7;
    const ForEachPiece runners[] = {ForEachPiece(lastFirst), ForEachPiece(eachOnAThread)};
    for (const ForEachPiece& runner : runners) {
      SourceMap inPieces;
      const ModelStatus got = decodeMappingsInPieces(inPieces, text, sources, contents, names, lineOffset, columnOffset,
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
  const ModelStatus status =
      decodeMappingsInPieces(map, text, texts({"a.js"}), {}, {}, kMaxGeneratedLines - 10, 0, Pieces{lastFirst, 4});
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().kind, ModelErrorKind::ValueTooLarge);
  EXPECT_EQ(status.error().detail, "generated line 16777216 is beyond the limit of 16777216 lines");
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
    ASSERT_TRUE(decodeMappings(once, text, texts({"a.js"}), {}, {}, 0, 0)) << text;
    SourceMap inPieces;
    ASSERT_TRUE(decodeMappingsInPieces(inPieces, text, texts({"a.js"}), {}, {}, 0, 0, Pieces{lastFirst, 4}));
    EXPECT_EQ(inPieces, once) << text;
    EXPECT_EQ(inPieces.segments(20)[0].originalLine, static_cast<std::uint32_t>(c.lineDelta));
  }
}

// Texts shaped so that the cuts fall inside lines and between empty ones: the
// pieces give what one pass gives, and every text that one pass decodes
// without a dropped line is placed in pieces, not left to the one pass.
TEST(DecodeInPieces, CutsInsideLongLinesAndAmongEmptyOnes) {
  const std::vector<Text> sources = texts({"a.js", "b.js", "./a.js"});
  const std::vector<Text> contents = texts({"A", "B"});
  // Names and sources that repeat, so that the map's indices differ from the input's.
  const std::vector<Text> names = texts({"w", "x", "w", "z"});
  const Shape shapes[] = {
      {"a single line", 1, 400, 0, 0, 8, 97, 200},
      {"lines longer than a piece", 4, 150, 0, 0, 8, 97, 200},
      {"short lines among empty ones", 80, 4, 2, 3},
      {"columns that go back often", 6, 60, 0, 0, 2, 97, 200},
  };
  for (const Shape& shape : shapes) {
    std::mt19937 rng(99);
    int failures = 0, placed = 0;
    for (int round = 0; round < 300; ++round) {
      const bool faults = round % 3 == 0;
      const std::string text = randomMappings(rng, 1 + static_cast<int>(rng() % shape.maxLines), faults, shape);
      const std::int64_t lineOffset = static_cast<std::int64_t>(rng() % 7) - 3;
      const std::int64_t columnOffset = static_cast<std::int64_t>(rng() % 8) - 2;
      const std::size_t pieces = 2 + rng() % 8;
      SourceMap once;
      const ModelStatus expected = decodeMappings(once, text, sources, contents, names, lineOffset, columnOffset);
      failures += !expected;
      for (const ForEachPiece& runner : {ForEachPiece(lastFirst), ForEachPiece(eachOnAThread)}) {
        SourceMap inPieces;
        const ModelStatus got = decodeMappingsInPieces(inPieces, text, sources, contents, names, lineOffset,
                                                       columnOffset, Pieces{runner, pieces});
        ASSERT_EQ(got, expected) << shape.label << ": " << text;
        ASSERT_EQ(inPieces, once) << shape.label << ": " << text;
      }
      if (expected && lineOffset >= 0 && cutIntoPieces(text, pieces).size() > 1) {
        ASSERT_TRUE(placedInPieces(text, sources, contents, names, lineOffset, columnOffset, pieces, once))
            << shape.label << ": " << text;
        ++placed;
      }
    }
    EXPECT_GT(failures, 30) << shape.label;
    EXPECT_GT(placed, 60) << shape.label;
  }
}

// A text is cut just after a ";" near where equal cuts fall, else just after
// the first "," there; the pieces join up to the text.
TEST(DecodeInPieces, CutsAfterASemicolonNearbyElseAfterAComma) {
  struct Case {
    const char* label;
    std::string text;
    std::size_t pieces;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"one line is cut after commas",
       "AAAA,CAAA,CAAA,CAAA,CAAA,CAAA,CAAA,CAAA",
       4,
       {"AAAA,CAAA,", "CAAA,CAAA,", "CAAA,CAAA,", "CAAA,CAAA"}},
      {"a semicolon within an eighth of a piece wins",
       "AAAA,CAAA,CAAA,CAAA,CAAA;CAAA,CAAA,CAAA,CAAA,CAAA",
       2,
       {"AAAA,CAAA,CAAA,CAAA,CAAA;", "CAAA,CAAA,CAAA,CAAA,CAAA"}},
      {"a farther one does not",
       "AAAA,CAAA,CAAA,CAAA,CAAA,CAAA,CAAA;CAAA,CAAA,CAAA",
       2,
       {"AAAA,CAAA,CAAA,CAAA,CAAA,", "CAAA,CAAA;CAAA,CAAA,CAAA"}},
      {"empty lines and segments are cut like others", "AAAA;;;;,,,,;;;;AAAA", 3, {"AAAA;;;", ";,,,,;", ";;;AAAA"}},
      {"no separator after the middle: one piece",
       "AAAA,CAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
       2,
       {"AAAA,CAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    std::vector<bool> startsLine;
    for (const MappingsPiece& piece : cutIntoPieces(c.text, c.pieces)) {
      got.emplace_back(piece.text);
      startsLine.push_back(piece.startsLine);
    }
    EXPECT_EQ(got, c.expected) << c.label;
    for (std::size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(startsLine[k], k == 0 || got[k - 1].back() == ';') << c.label << ", piece " << k;
    }
  }
}

// A cut inside a line where the generated column goes back keeps the line
// unsorted; one where it stays the same keeps it sorted. The columns are
// compared where they are absolute, with the column offset.
TEST(DecodeInPieces, SortednessAcrossACutInsideALine) {
  const std::vector<Text> sources = texts({"a.js"});
  int cutsAtTheStep = 0;
  for (const std::int64_t step : {-1, 0, 1}) {
    for (int at = 1; at < 40; ++at) {
      // Three lines, the step on the second; columns move by 2 elsewhere.
      std::string text = "AAAA,EAAA;";
      std::size_t stepStart = 0;
      for (int s = 0; s < 40; ++s) {
        if (s) text += ',';
        if (s == at) stepStart = text.size();
        text += vlq(s == at ? step : 2) + "AAC";
      }
      text += ";EAAA";
      for (std::size_t pieces = 2; pieces <= 9; ++pieces) {
        for (const MappingsPiece& piece : cutIntoPieces(text, pieces)) {
          cutsAtTheStep += piece.text.data() == text.data() + stepStart;
        }
        SourceMap once;
        ASSERT_TRUE(decodeMappings(once, text, sources, {}, {}, 0, 5));
        ASSERT_EQ(once.lines[1].isSorted, step >= 0);
        EXPECT_TRUE(placedInPieces(text, sources, {}, {}, 0, 5, pieces, once)) << text << " in " << pieces;
      }
    }
  }
  EXPECT_GT(cutsAtTheStep, 20);
}

// Every fault, wherever it falls among the pieces and in whichever check of
// the pieces it shows (the range of a mid-line piece's first columns among
// them), gives the one-pass error and map.
TEST(DecodeInPieces, EveryFaultGivesTheOnePassError) {
  using K = ModelErrorKind;
  struct Case {
    const char* label;
    K kind;
    // The faulty segment, given the generated column before it on its line
    // and the original column before it.
    std::string (*segment)(std::int64_t column, std::int64_t originalColumn);
  };
  const Case cases[] = {
      {"an invalid byte", K::VlqInvalidDigit, [](std::int64_t, std::int64_t) { return std::string("C!AA"); }},
      {"a number over 64 bits", K::VlqOverflow,
       [](std::int64_t, std::int64_t) { return std::string("gggggggggggggA"); }},
      {"a field missing", K::VlqInvalidDigit, [](std::int64_t, std::int64_t) { return std::string("CA"); }},
      {"a generated column below 0", K::NegativeValue,
       [](std::int64_t column, std::int64_t) { return vlq(-column - 1); }},
      {"a generated column beyond 32 bits", K::ValueTooLarge,
       [](std::int64_t column, std::int64_t) { return vlq(4294967296 - column); }},
      {"a negative source", K::NegativeValue, [](std::int64_t, std::int64_t) { return std::string("CDAC"); }},
      {"a source past the table", K::SourceIndexOutOfRange,
       [](std::int64_t, std::int64_t) { return std::string("CCAC"); }},
      {"a negative original line", K::NegativeValue, [](std::int64_t, std::int64_t) { return std::string("CADC"); }},
      {"an original column beyond 32 bits", K::ValueTooLarge,
       [](std::int64_t, std::int64_t originalColumn) { return "CAA" + vlq(4294967296 - originalColumn); }},
      {"a negative name", K::NegativeValue, [](std::int64_t, std::int64_t) { return std::string("CAACD"); }},
      {"a name past the table", K::NameIndexOutOfRange,
       [](std::int64_t, std::int64_t) { return std::string("CAACC"); }},
  };
  const std::vector<Text> sources = texts({"a.js"});
  const std::vector<Text> names = texts({"n"});
  constexpr std::int64_t kColumnOffset = 3;
  for (const Case& c : cases) {
    for (const int lines : {1, 4}) {
      const int perLine = 48 / lines;
      for (int at = 0; at < 48; ++at) {
        // Each segment moves the generated and the original column by 1.
        std::string text;
        for (int s = 0; s < 48; ++s) {
          if (s) text += s % perLine == 0 ? ';' : ',';
          text += s == at ? c.segment(kColumnOffset + s % perLine, s) : "CAAC";
        }
        text += ';';  // so that a fault at the end is no early end
        SourceMap once;
        const ModelStatus expected = decodeMappings(once, text, sources, {}, names, 0, kColumnOffset);
        ASSERT_FALSE(expected) << c.label << ": " << text;
        ASSERT_EQ(expected.error().kind, c.kind) << c.label << ": " << text;
        for (std::size_t pieces = 2; pieces <= 9; ++pieces) {
          SourceMap inPieces;
          const ModelStatus got =
              decodeMappingsInPieces(inPieces, text, sources, {}, names, 0, kColumnOffset, Pieces{lastFirst, pieces});
          ASSERT_EQ(got, expected) << c.label << ": " << text << " in " << pieces;
          ASSERT_EQ(inPieces, once) << c.label << ": " << text << " in " << pieces;
        }
      }
    }
  }
}

// Texts that decode but that the pieces cannot place as one pass would are
// left to the one pass, which gives its map.
TEST(DecodeInPieces, LeavesToOnePassWhatThePiecesCannotPlace) {
  struct Case {
    const char* label;
    std::string text;
    std::int64_t lineOffset;
  };
  std::string noSeparators, dropped = "AAAA,CAAC;", pastTheLimit = "AAAA,CAAC";
  for (int s = 0; s < 40; ++s) noSeparators += "CAACA";  // five fields each: more segments than counted
  for (int s = 0; s < 40; ++s) dropped += "CAAC,";
  pastTheLimit += std::string(kMaxGeneratedLines, ';');
  const Case cases[] = {
      {"five fields without a separator", noSeparators + "," + noSeparators, 0},
      {"segments on a line dropped by the line offset", dropped + ";" + dropped, -1},
      {"empty lines past the line limit", pastTheLimit, 0},
  };
  const std::vector<Text> sources = texts({"a.js"});
  const std::vector<Text> names = texts({"n"});
  for (const Case& c : cases) {
    SourceMap once;
    ASSERT_TRUE(decodeMappings(once, c.text, sources, {}, names, c.lineOffset, 0)) << c.label;
    ASSERT_FALSE(once.lines.empty()) << c.label;
    Tables tables = tablesOf(sources, {}, names);
    EXPECT_FALSE(
        decodeInPieces(tables.map, c.text, tables.sourceIndex, tables.nameIndex, c.lineOffset, 0, Pieces{lastFirst, 4}))
        << c.label;
    SourceMap inPieces;
    ASSERT_TRUE(decodeMappingsInPieces(inPieces, c.text, sources, {}, names, c.lineOffset, 0, Pieces{lastFirst, 4}))
        << c.label;
    EXPECT_EQ(inPieces, once) << c.label;
  }
}

}  // namespace
}  // namespace vornik
