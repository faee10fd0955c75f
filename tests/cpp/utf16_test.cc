/*
 * Checks the conversion of UTF-8 to UTF-16 together with the `widest` value it reports. A table
 * fixes the units and the value for each sequence length, and a second test requires the
 * conversion in pieces to match the single pass on both.
 */
#include "addon/utf16.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vornik::addon {
namespace {

struct Utf16Case {
  const char* label;
  std::string utf8;
  std::u16string utf16;
  std::uint16_t widest;
};

TEST(ToUtf16, ConvertsEverySequenceLength) {
  const std::string run(40, 'a');  // long enough for the 16-byte steps
  const std::u16string runUnits(40, u'a');
  // `widest` is 0 for plain ASCII and 0xFFFF for a surrogate pair or a replaced sequence, so it is
  // not simply the largest unit.
  const Utf16Case cases[] = {
      {"empty", "", u"", 0},
      {"ascii only", run, runUnits, 0},
      {"two bytes", "caf\xC3\xA9", u"caf\u00E9", 0xE9},
      {"three bytes", "\xE2\x82\xAC" + run, u"\u20AC" + runUnits, 0x20AC},
      {"four bytes become a pair", run + "\xF0\x9F\x98\x80" + "!", runUnits + u"\U0001F600" + u"!", 0xFFFF},
      {"non-ASCII after a full block", run + "\xC3\xBF" + run, runUnits + u"\u00FF" + runUnits, 0xFF},
      {"a cut sequence at the end", "ab\xE2\x82", u"ab\uFFFD", 0xFFFF},
  };
  for (const Utf16Case& c : cases) {
    // Starts at a value no case expects, so a result left unwritten is noticed.
    std::uint16_t widest = 1;
    EXPECT_EQ(toUtf16(c.utf8, widest).view(), c.utf16) << c.label;
    EXPECT_EQ(widest, c.widest) << c.label;
  }
}

// Converting in pieces cuts only at character starts and gives the one-pass
// result, whatever the piece count and wherever the multi-byte characters
// fall against the cuts.
TEST(ToUtf16, InPiecesGivesWhatOnePassGives) {
  const ForEachPiece serial = [](std::size_t n, const std::function<void(std::size_t, std::size_t)>& body) {
    for (std::size_t i = 0; i < n; ++i) body(i, i + 1);
  };
  const std::string samples[] = {"a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "xyz", "\n"};
  std::string text;
  // The i / 13 term shifts the cycle of six samples, so cuts meet different characters.
  for (int i = 0; i < 5000; ++i) text += samples[(i * 7 + i / 13) % 6];
  std::uint16_t widest = 0;
  toUtf16(text, widest);
  for (std::size_t pieces : {2u, 3u, 7u, 16u, 61u}) {
    // In the last text only the final piece holds a non-ASCII character, so its width must reach
    // the combined result.
    for (const std::string& t : {text, text.substr(0, text.size() - 2), std::string(9000, 'a') + "\xC3\xBF"}) {
      std::uint16_t oneWidest = 0, piecesWidest = 0;
      const OutputBuffer<char16_t> one = toUtf16(t, oneWidest);
      const OutputBuffer<char16_t> inPieces = toUtf16(t, piecesWidest, Pieces{serial, pieces});
      EXPECT_EQ(inPieces.view(), one.view()) << pieces << " pieces";
      EXPECT_EQ(piecesWidest, oneWidest) << pieces << " pieces";
    }
  }
  EXPECT_EQ(widest, 0xFFFF);
}

}  // namespace
}  // namespace vornik::addon
