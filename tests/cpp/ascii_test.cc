#include "addon/ascii.h"

#include <gtest/gtest.h>

#include <string>

namespace vornik::addon {
namespace {

// A high byte is found wherever it stands: in a 64-byte block, a word or the tail.
TEST(IsAscii, FindsAHighByteAtEveryPosition) {
  for (std::size_t length : {0u, 1u, 7u, 8u, 63u, 64u, 65u, 200u}) {
    std::string text(length, 'a');
    EXPECT_TRUE(isAscii(text)) << length;
    for (std::size_t at = 0; at < length; ++at) {
      text[at] = static_cast<char>(0x80 + (at % 0x80));
      EXPECT_FALSE(isAscii(text)) << length << " " << at;
      text[at] = '\x7f';
      EXPECT_TRUE(isAscii(text)) << length << " " << at;
      text[at] = 'a';
    }
  }
}

// The first high byte is found in a block, a word or the tail, also with a
// second one after it.
TEST(FirstNonAscii, GivesTheFirstHighByteOrTheSize) {
  for (std::size_t length : {0u, 1u, 7u, 8u, 15u, 16u, 17u, 63u, 100u}) {
    std::string text(length, 'a');
    EXPECT_EQ(firstNonAscii(text), length) << length;
    for (std::size_t at = 0; at < length; ++at) {
      text[at] = static_cast<char>(0x80 + (at % 0x80));
      EXPECT_EQ(firstNonAscii(text), at) << length << " " << at;
      if (at + 1 < length) {
        text[at + 1] = '\xff';
        EXPECT_EQ(firstNonAscii(text), at) << length << " " << at;
        text[at + 1] = 'a';
      }
      text[at] = '\x7f';
      EXPECT_EQ(firstNonAscii(text), length) << length << " " << at;
      text[at] = 'a';
    }
  }
}

}  // namespace
}  // namespace vornik::addon
