#include "base/reused_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/size_limits.h"
#include "model/decode_mappings.h"
#include "piece_runners.h"
#include "reference_lines.h"
#include "reference_vlq.h"

namespace vornik {
namespace {

constexpr std::size_t kLarge = kReusedBlockMinBytes * 2;

// Each test starts and ends with nothing kept.
class ReusedBlocks : public ::testing::Test {
 protected:
  void SetUp() override { reused_blocks::release(); }
  void TearDown() override { reused_blocks::release(); }
};

// A kept block serves any request it holds, the smallest such block first;
// a request larger than every kept block grows the largest one, which keeps
// what was written to it (where blocks can grow), else gets a new block.
TEST_F(ReusedBlocks, AKeptBlockServesWhatItHoldsAndTheLargestGrowsForMore) {
  struct Case {
    const char* label;
    std::size_t bytes;
    int servedBy;  // index into the kept blocks; -1: a new block
  };
  // Blocks of kLarge and 2 * kLarge kept, each filled with its own byte.
  const std::size_t sizes[] = {kLarge, 2 * kLarge};
  const Case cases[] = {
      {"as small as may be kept", kReusedBlockMinBytes, 0},
      {"the smaller block exactly", kLarge, 0},
      {"more than the smaller block", kLarge + 1, 1},
      {"the larger block exactly", 2 * kLarge, 1},
      {"more than either", 2 * kLarge + 1, reused_blocks::growsBlocks() ? 1 : -1},
  };
  for (const Case& c : cases) {
    void* blocks[2] = {};
    for (int k = 0; k < 2; ++k) {
      blocks[k] = reused_blocks::take(sizes[k]);
      std::memset(blocks[k], 0x50 + k, sizes[k]);
    }
    for (int k = 0; k < 2; ++k) reused_blocks::give(blocks[k], sizes[k]);
    ASSERT_EQ(reused_blocks::keptBytes(), 3 * kLarge) << c.label;

    auto* got = static_cast<unsigned char*>(reused_blocks::take(c.bytes));
    if (c.servedBy >= 0 && c.bytes <= sizes[c.servedBy]) {
      EXPECT_EQ(got, blocks[c.servedBy]) << c.label;
    }
    if (c.servedBy >= 0) {
      // A served block still holds its bytes, grown ones up to their old size.
      const std::size_t kept = std::min(c.bytes, sizes[c.servedBy]);
      const auto fill = static_cast<unsigned char>(0x50 + c.servedBy);
      EXPECT_EQ(got[0], fill) << c.label;
      EXPECT_EQ(got[kept - 1], fill) << c.label;
    }
    std::memset(got, 0x5A, c.bytes);  // the whole request is usable (the sanitizer build checks)
    reused_blocks::give(got, c.bytes);
    reused_blocks::release();
  }
}

TEST_F(ReusedBlocks, SmallBlocksAreNotKeptAndTheKeptOnesStayUnderTheCaps) {
  void* small = reused_blocks::take(kReusedBlockMinBytes - 1);
  reused_blocks::give(small, kReusedBlockMinBytes - 1);
  EXPECT_EQ(reused_blocks::keptBytes(), 0u);

  // More blocks than may be kept, then one larger than all that may be kept.
  std::vector<void*> blocks;
  for (std::size_t i = 0; i < kReusedBlocksMaxCount + 2; ++i) blocks.push_back(reused_blocks::take(kLarge));
  for (void* block : blocks) reused_blocks::give(block, kLarge);
  EXPECT_EQ(reused_blocks::keptBytes(), kReusedBlocksMaxCount * kLarge);
  reused_blocks::release();
  void* huge = reused_blocks::take(kReusedBlocksMaxBytes + 1);
  reused_blocks::give(huge, kReusedBlocksMaxBytes + 1);
  EXPECT_EQ(reused_blocks::keptBytes(), 0u);
}

// A mappings text of about `bytes`, of 1-, 4- and 5-field segments.
std::string mappingsOf(std::size_t bytes, std::mt19937& rng) {
  std::string text;
  std::int64_t source = 0, column = 0, name = 0;
  while (text.size() < bytes) {
    for (unsigned s = 0, n = rng() % 30; s < n; ++s) {
      if (s) text += ',';
      testing_support::appendVlq(text, rng() % 40);
      if (rng() % 8 == 0) continue;
      const auto nextSource = static_cast<std::int64_t>(rng() % 3);
      testing_support::appendVlq(text, nextSource - source);
      source = nextSource;
      testing_support::appendVlq(text, static_cast<std::int64_t>(rng() % 3));
      const std::int64_t columnDelta = column > 20 ? static_cast<std::int64_t>(rng() % 41) - 20 : 5;
      testing_support::appendVlq(text, columnDelta);
      column += columnDelta;
      if (rng() % 2) continue;
      const auto nextName = static_cast<std::int64_t>(rng() % 4);
      testing_support::appendVlq(text, nextName - name);
      name = nextName;
    }
    text += ';';
  }
  text += "A";  // a last segment, so that the text ends on a line the map has
  return text;
}

// Decoding relies on nothing that a fresh block holds: into a store whose
// reused memory is full of stale bytes, in one pass and in pieces, it gives
// what the reference decoder gives.
TEST_F(ReusedBlocks, ADecodeIntoAReusedStoreFullOfStaleBytesGivesTheReferenceMap) {
  std::mt19937 rng(5);
  const std::string text = mappingsOf(kLarge / 2, rng);
  const std::vector<Text> sources = {Text::copyOf("a.js"), Text::copyOf("b.js"), Text::copyOf("c.js")};
  const std::vector<Text> names = {Text::copyOf("w"), Text::copyOf("x"), Text::copyOf("y"), Text::copyOf("z")};
  const testing_support::ReferenceDecoded expected = testing_support::referenceDecode(text, {3, 4, 0});
  ASSERT_EQ(expected.fault, testing_support::ReferenceFault::None);

  const std::size_t pieceCounts[] = {1, 7};
  for (const std::size_t pieces : pieceCounts) {
    // A stale block the size of any store the decoder may ask for.
    const std::size_t staleBytes = text.size() / 5 * sizeof(Segment) + 4096;
    void* stale = reused_blocks::take(staleBytes);
    std::memset(stale, 0xA5, staleBytes);
    reused_blocks::give(stale, staleBytes);

    SourceMap map;
    ASSERT_TRUE(
        decodeMappingsInPieces(map, text, sources, {}, names, 0, 0, Pieces{testing_support::eachOnAThread, pieces}));
    EXPECT_EQ(static_cast<void*>(map.segmentStore.data()), stale) << pieces << " pieces: the stale block was not used";
    EXPECT_EQ(testing_support::referenceLinesOf(map), expected.lines) << pieces << " pieces";
    map = SourceMap{};
    reused_blocks::release();
  }
}

}  // namespace
}  // namespace vornik
