/*
 * Checks toUtf8 in two ways: a table of chosen texts with their expected bytes, and random texts
 * compared with a slow encoder written inside the test. Both tests call toUtf8 through utf8Of,
 * which lends it an output buffer and then cuts that buffer to the length toUtf8 returns. Table
 * and encoder agree on the rule for surrogates: a high one followed by a low one gives four bytes,
 * and one without its partner gives U+FFFD.
 */
#include "addon/utf8.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace vornik::addon {
namespace {

std::string utf8Of(const std::u16string& units) {
  // Three bytes a unit is enough room: a single unit stays below 0x10000 and takes at most three,
  // and a pair takes four bytes where six are set aside.
  std::string out(3 * units.size(), '\0');
  out.resize(toUtf8(units.data(), units.size(), out.data()));
  return out;
}

TEST(ToUtf8, WritesEveryCharacterAsTheHostDoes) {
  const std::u16string run(40, u'a');  // long enough for the 16-unit steps
  const std::string runBytes(40, 'a');
  struct Case {
    const char* label;
    std::u16string units;
    std::string utf8;
  };
  const Case cases[] = {
      {"empty", u"", ""},
      {"ascii only", run, runBytes},
      {"two bytes", u"caf\u00E9", "caf\xC3\xA9"},
      {"three bytes", u"\u20AC" + run, "\xE2\x82\xAC" + runBytes},
      {"a pair makes four bytes", run + u"\U0001F600!", runBytes + "\xF0\x9F\x98\x80!"},
      {"a pair across the end of a 16-unit step", std::u16string(15, u'a') + u"\U0001F600",
       std::string(15, 'a') + "\xF0\x9F\x98\x80"},
      {"a unit above 0x7FFF among ASCII", run + u"\uFFFF" + run, runBytes + "\xEF\xBF\xBF" + runBytes},
      {"a lone high surrogate",
       u"a\xD83D"
       u"b",
       "a\xEF\xBF\xBD"
       "b"},
      {"a lone low surrogate", u"a\xDE00", "a\xEF\xBF\xBD"},
      {"a high surrogate at the end", run + u"\xD83D", runBytes + "\xEF\xBF\xBD"},
      {"two high surrogates, then a low one", u"\xD83D\xD83D\xDE00", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8Of(c.units), c.utf8) << c.label;
}

// Random texts mixing ASCII runs with every kind of unit, against the
// definition written out unit by unit.
TEST(ToUtf8, RandomTextsGiveTheCharacterByCharacterForm) {
  const auto plain = [](const std::u16string& units) {
    std::string out;
    const auto put = [&out](std::uint32_t code) {
      if (code < 0x80) {
        out += static_cast<char>(code);
      } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
      } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
      } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
      }
    };
    for (std::size_t i = 0; i < units.size(); ++i) {
      const std::uint32_t unit = units[i];
      const bool high = unit >= 0xD800 && unit <= 0xDBFF;
      if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
        // For 0xD83D 0xDE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which put then
        // writes as four bytes.
        put(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
        ++i;
      } else {
        put(unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit);
      }
    }
    return out;
  };
  // The fixed seed gives the same texts on each run, so a round number in a failure can be
  // reproduced.
  std::mt19937 rng(11);
  const char16_t kinds[] = {u'x', 0x00E9, 0x07FF, 0x0800, 0x20AC, 0xD83D, 0xDE00, 0xFFFF};
  for (int round = 0; round < 2000; ++round) {
    std::u16string units;
    // n is drawn once, before the first pass. An append can carry the text past n, and an append
    // of zero units just leads to another pass.
    for (unsigned n = rng() % 80; units.size() < n;) {
      if (rng() % 3 == 0) {
        units += kinds[rng() % 8];
      } else {
        units.append(rng() % 20, u'a');
      }
    }
    ASSERT_EQ(utf8Of(units), plain(units)) << round;
  }
}

}  // namespace
}  // namespace vornik::addon
