#include "format/json/text_chunks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>

namespace vornik {
namespace {

Text writeText(TextChunks& chunks, std::string_view bytes, std::size_t room) {
  std::memcpy(chunks.reserve(room), bytes.data(), bytes.size());
  return chunks.commit(bytes.size());
}

// A map text of 40 bytes used to keep a whole 16 KiB chunk alive for its one
// source path: a million such maps in one merge held 4 GB of chunks.
TEST(TextChunks, AChunkIsNoLargerThanItsTextCanNeed) {
  TextChunks chunks(40 + 64);
  const Text a = writeText(chunks, "a.js", 6 + 64);
  const Text b = writeText(chunks, "b.js", 6 + 64);
  EXPECT_EQ(chunks.chunkBytes(), 40u + 64u);
  EXPECT_EQ(a, "a.js");
  EXPECT_EQ(b, "b.js");
  EXPECT_EQ(b.data(), a.data() + a.size());  // one chunk for both
}

TEST(TextChunks, ALargeTextFillsChunksOfTheFullSize) {
  TextChunks chunks(1 << 20);
  (void)writeText(chunks, "x", 100);
  EXPECT_EQ(chunks.chunkBytes(), kTextChunkBytes);
}

TEST(TextChunks, AReserveBeyondTheChunkGetsAChunkOfItsOwnSize) {
  TextChunks chunks(16);
  const Text first = writeText(chunks, "first", 8);
  const Text second = writeText(chunks, "second", 100);
  EXPECT_EQ(chunks.chunkBytes(), 100u);
  EXPECT_EQ(first, "first");  // the earlier chunk lives on in its text
  EXPECT_EQ(second, "second");
}

}  // namespace
}  // namespace vornik
