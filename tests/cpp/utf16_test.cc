#include "format/utf16.h"

#include <gtest/gtest.h>

#include <string>

namespace vornik {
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
    std::uint16_t widest = 1;
    EXPECT_EQ(toUtf16(c.utf8, widest), c.utf16) << c.label;
    EXPECT_EQ(widest, c.widest) << c.label;
  }
}

}  // namespace
}  // namespace vornik
