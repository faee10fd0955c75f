// The benchmarks' plain codec (bench/plain_codec.h) reads and writes every
// text as the reference codec does: the same segments, the same fault at the
// same offset, the same text written back. The yardstick measures ours
// against it, so a plain codec that skipped a check would flatter it.
#include "plain_codec.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "mappings_fixture.h"
#include "reference_vlq.h"

namespace vornik::bench::plain {
namespace {

using testing_support::ReferenceDecoded;
using testing_support::ReferenceFault;
using testing_support::ReferenceLines;
using testing_support::ReferenceSegment;

ReferenceFault referenceFaultOf(Fault fault) {
  switch (fault) {
    case Fault::None: return ReferenceFault::None;
    case Fault::UnexpectedEnd: return ReferenceFault::UnexpectedEnd;
    case Fault::InvalidDigit: return ReferenceFault::InvalidDigit;
    case Fault::Overflow: return ReferenceFault::Overflow;
    case Fault::Negative: return ReferenceFault::Negative;
    case Fault::TooLarge: return ReferenceFault::TooLarge;
    case Fault::SourceOutOfRange: return ReferenceFault::SourceOutOfRange;
    case Fault::NameOutOfRange: return ReferenceFault::NameOutOfRange;
  }
  return ReferenceFault::None;
}

ReferenceLines linesOf(const Map& map) {
  ReferenceLines lines(map.lineStarts.size());
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const std::size_t last = l + 1 < lines.size() ? map.lineStarts[l + 1] : map.count;
    for (std::size_t i = map.lineStarts[l]; i < last; ++i) {
      const Segment& s = map.segments[i];
      ReferenceSegment& out = lines[l].emplace_back();
      out.generatedColumn = s.column;
      if (s.source == kNone) continue;
      out.fields = s.name == kNone ? 4 : 5;
      out.source = s.source;
      out.originalLine = s.line;
      out.originalColumn = s.originalColumn;
      if (s.name != kNone) out.name = s.name;
    }
  }
  return lines;
}

// Decodes `text` into `map` and compares everything with the reference
// codec: fault, offset, the segments read before it and, for a text read in
// full, the text written back.
void expectAsReference(const std::string& text, std::size_t sources, std::size_t names, Map& map,
                       const std::string& label) {
  const Decoded got = decode(text, sources, names, map);
  const ReferenceDecoded want = testing_support::referenceDecode(text, {sources, names, 0});
  ASSERT_EQ(referenceFaultOf(got.fault), want.fault) << label;
  if (want.fault != ReferenceFault::None) {
    EXPECT_EQ(got.offset, want.offset) << label;
  }
  // The reference keeps the line it stopped in and none after it.
  ReferenceLines lines = linesOf(map);
  ASSERT_EQ(lines, want.lines) << label;
  if (want.fault == ReferenceFault::None) {
    EXPECT_EQ(encode(map).view(), testing_support::referenceEncode(want.lines)) << label;
  }
}

struct Case {
  const char* label;
  std::string text;
  std::size_t sources = 3;
  std::size_t names = 2;
};

TEST(PlainCodec, ReadsAndRefusesTextsAsTheReferenceCodec) {
  const std::vector<Case> cases = {
      {"empty text", ""},
      {"empty lines", ";;"},
      {"one field", "A,C;E"},
      {"four and five fields", "AAAA,CACAC;ECAAB"},
      {"five fields need no separator", "AAAAAC"},
      {"long numbers", "2HAAAgB,gggggggH"},
      {"largest column", "+/////H"},
      {"column beyond 2^32-1", "gggggggI"},
      {"64-bit overflow of a running value", "AAAA,A+////////////P"},
      {"negative column", "D"},
      {"negative original line", "AADA"},
      {"two fields", "AC,A"},
      {"three fields", "AAC;A"},
      {"three fields at the end", "AAC"},
      {"ends inside a number", "Ag"},
      {"ends after a separator", "A,"},
      {"bad digit first", "!"},
      {"bad digit after a segment", "AAAA!"},
      {"bad digit in a long number", "g!"},
      {"NUL inside the text", std::string("AA\0A", 4)},
      {"NUL after one field", std::string("A\0", 2)},
      {"NUL after a separator", std::string("A,\0A", 4)},
      {"fourteen digits", "gggggggggggggA"},
      {"thirteen digits", "ggggggggggggA"},
      {"source out of range", "AGAA", 3},
      {"no sources at all", "AAAA", 0},
      {"name out of range", "AAAAE", 3, 2},
      {"no names at all", "AAAAA", 3, 0},
      {"fault on a later line keeps the lines before", "AAAA;AAAA,CA;AD"},
  };
  for (const Case& c : cases) {
    Map map;
    expectAsReference(c.text, c.sources, c.names, map, c.label);
  }
}

TEST(PlainCodec, ReadsRandomTextsAsTheReferenceCodec) {
  // Mostly digits and separators with an occasional bad byte, into one map
  // reused throughout, as the benchmark reuses it.
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/AAAACDgk,,,;;!";
  std::mt19937 rng(11);
  Map map;
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const std::size_t size = rng() % 60;
    for (std::size_t i = 0; i < size; ++i) text += alphabet[rng() % (alphabet.size() - (round % 4 != 0))];
    expectAsReference(text, 1 + rng() % 40, rng() % 40, map, "random text " + text);
  }
}

TEST(PlainCodec, ReadsAndWritesALargeTextAsTheReferenceCodec) {
  const MappingsFixture fixture = makeMappings(1 << 20);
  Map map;
  expectAsReference(fixture.text, fixture.sources, fixture.names, map, "synthetic 1 MB");
  EXPECT_EQ(map.count, fixture.segments);
  // A small text into the array the large one left.
  expectAsReference("AAAA,CAAC;A", 1, 1, map, "small after large");
  EXPECT_EQ(encode(map).view(), "AAAA,CAAC;A");
}

}  // namespace
}  // namespace vornik::bench::plain
