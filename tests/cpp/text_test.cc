/*
 * Checks that copying a text shares its bytes, while equality looks at content, even between
 * separately made texts.
 */
#include "model/text.h"

#include <gtest/gtest.h>

namespace vornik {
namespace {

TEST(Text, CopiesShareBytesAndCompareByContent) {
  Text a = Text::copyOf("abc");
  Text b = a;
  EXPECT_EQ(a.data(), b.data());
  EXPECT_EQ(a, Text::copyOf("abc"));
  EXPECT_FALSE(a == Text::copyOf("abd"));
  EXPECT_TRUE(Text().empty());
  EXPECT_EQ(Text::copyOf(""), Text());
}

}  // namespace
}  // namespace vornik
