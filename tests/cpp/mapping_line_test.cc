/*
 * Tests how a generated line is sorted and searched for the segment that covers a column.
 * lookupSegment sorts the line it searches when its isSorted flag is off, while findInSortedLine
 * is given lines already in order and may take a SearchHint that carries over from one search to
 * the next. Most tests append segments whose original column records their append index, which
 * tells segments with equal generated columns apart. The last test uses the search without a hint
 * as the reference for the search with one.
 */
#include "model/mapping_line.h"

#include <gtest/gtest.h>

#include <random>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

namespace vornik {
namespace {

// A map whose line 0 holds segments at `columns`, in that order; segment i
// points to original column i, so a found segment tells its own index.
SourceMap lineWithColumns(const std::vector<std::uint32_t>& columns) {
  SourceMap map;
  for (std::uint32_t i = 0; i < columns.size(); ++i) {
    // The source and original line stay 0, so the original column alone identifies a segment.
    map.appendSegment(0, Segment::mapped(columns[i], 0, 0, i));
  }
  return map;
}

// The columns are listed in ascending order in the cases below, so sorting leaves them in place
// and the append index is also the index in the sorted line.
struct LookupCase {
  std::vector<std::uint32_t> columns;
  std::uint32_t column;
  std::uint32_t chosen;  // index of the chosen segment
};
// googletest finds this overload by argument-dependent lookup and uses it to show the parameter,
// which it would otherwise print as raw bytes.
void PrintTo(const LookupCase& c, std::ostream* os) {
  *os << "column " << c.column << " among";
  for (std::uint32_t column : c.columns) *os << ' ' << column;
}

class LookupSegmentChoice : public testing::TestWithParam<LookupCase> {};

TEST_P(LookupSegmentChoice, ChoosesTheSegmentCoveringTheColumn) {
  const LookupCase& c = GetParam();
  SourceMap map = lineWithColumns(c.columns);
  std::optional<Segment> found = lookupSegment(map, 0, c.column);
  // ASSERT rather than EXPECT, because the next line dereferences the optional.
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->originalColumn, c.chosen);
}

// In the rows that search for a repeated column, the chosen index is half the segment count,
// rounded down: 2 of 4, 1 of 2, 1 of 3, 3 of 6. For {1, 3, 3, 3, 3, 3} that is 3, whereas a
// lower-bound search would give 1 and an upper-bound one 5, so replacing the search with either
// changes results.
INSTANTIATE_TEST_SUITE_P(Cases, LookupSegmentChoice,
                         testing::Values(
                             // Columns 0, 5, 5, 9: the first probe (index 2) hits the second 5.
                             LookupCase{{0, 5, 5, 9}, 5, 2},
                             LookupCase{{0, 5, 5, 9}, 7, 2},  // between: the segment before
                             LookupCase{{0, 5, 5, 9}, 9, 3}, LookupCase{{0, 5, 5, 9}, 0, 0},
                             LookupCase{{0, 5, 5, 9}, 12, 3},  // beyond the last: the last one
                             LookupCase{{4, 8}, 3, 0},         // before the first: the first one
                             LookupCase{{4, 8}, 8, 1}, LookupCase{{4, 8}, 6, 0}, LookupCase{{4, 8}, 4000000000u, 1},
                             LookupCase{{7}, 0, 0}, LookupCase{{7}, 7, 0}, LookupCase{{7}, 9, 0},
                             // Equal columns: the probe order, not the first of them, decides.
                             LookupCase{{3, 3}, 3, 1}, LookupCase{{3, 3, 3}, 3, 1},
                             LookupCase{{1, 3, 3, 3, 3, 3}, 3, 3}, LookupCase{{1, 1, 1, 1, 1, 9}, 1, 3},
                             LookupCase{{0, 1, 2, 3, 4, 5, 6, 7}, 1, 1}, LookupCase{{0, 1, 2, 3, 4, 5, 6, 7}, 6, 6}));

TEST(LookupSegment, FindsNothingOnAMissingOrEmptyLine) {
  SourceMap map;
  EXPECT_FALSE(lookupSegment(map, 0, 0).has_value());
  map.appendSegment(3, Segment::columnOnly(2));
  EXPECT_FALSE(lookupSegment(map, 0, 2).has_value());
  EXPECT_FALSE(lookupSegment(map, 4, 2).has_value());
  EXPECT_FALSE(lookupSegment(map, 4294967295u, 2).has_value());
}

TEST(LookupSegment, ReturnsASegmentWithoutOriginalAsItIs) {
  SourceMap map;
  map.appendSegment(3, Segment::columnOnly(2));
  // Comparing the optional directly with a Segment also fails when nothing was found.
  EXPECT_EQ(lookupSegment(map, 3, 5), Segment::columnOnly(2));
}

// Reads the segments in their stored order without sorting, so it can show that a line was left
// alone.
std::vector<std::uint32_t> columnsOf(const SourceMap& map, std::size_t line) {
  std::vector<std::uint32_t> columns;
  for (const Segment& segment : map.segments(line)) columns.push_back(segment.generatedColumn);
  return columns;
}

TEST(LookupSegment, SortsTheSearchedLineOnly) {
  SourceMap map;
  for (std::size_t line : {0, 1}) {
    for (std::uint32_t column : {9u, 0u, 5u}) map.appendSegment(line, Segment::mapped(column, 0, 0, column));
  }
  ASSERT_FALSE(map.lines[0].isSorted);
  // Column 6 lies between 5 and 9, so the answer is 5; in the append order 9, 0, 5 a binary search
  // could not be relied on.
  std::optional<Segment> found = lookupSegment(map, 0, 6);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->generatedColumn, 5u);
  EXPECT_TRUE(map.lines[0].isSorted);
  EXPECT_EQ(columnsOf(map, 0), (std::vector<std::uint32_t>{0, 5, 9}));
  EXPECT_FALSE(map.lines[1].isSorted);
  EXPECT_EQ(columnsOf(map, 1), (std::vector<std::uint32_t>{9, 0, 5}));
}

TEST(SortSegments, OrdersByColumnOnceAndKeepsLastColumn) {
  SourceMap map;
  for (std::uint32_t column : {9u, 0u, 5u}) map.appendSegment(0, Segment::columnOnly(column));
  ASSERT_FALSE(map.lines[0].isSorted);
  sortSegments(map, 0);
  EXPECT_EQ(columnsOf(map, 0), (std::vector<std::uint32_t>{0, 5, 9}));
  EXPECT_TRUE(map.lines[0].isSorted);
  // lastColumn remains 5, the column appended last, although the last segment after sorting is at
  // 9. It must not be read as the line's largest column.
  EXPECT_EQ(map.lines[0].lastColumn, 5u);
  sortSegments(map, 0);
  EXPECT_EQ(columnsOf(map, 0), (std::vector<std::uint32_t>{0, 5, 9}));
  EXPECT_TRUE(map.lines[0].isSorted);
}

TEST(SortSegments, KeepsTheAppendOrderOfEqualColumns) {
  SourceMap map;
  // Original column tells the append order.
  const std::uint32_t columns[] = {7, 3, 7, 0, 3, 7, 0};
  for (std::uint32_t i = 0; i < 7; ++i) map.appendSegment(0, Segment::mapped(columns[i], 0, 0, i));
  sortSegments(map, 0);
  std::vector<std::uint32_t> order;
  for (const Segment& segment : map.segments(0)) order.push_back(segment.originalColumn);
  // Column 0 was appended at 3 and 6, column 3 at 1 and 4, column 7 at 0, 2 and 5. Within each
  // group the indices rise, which a sort that is not stable need not give.
  EXPECT_EQ(order, (std::vector<std::uint32_t>{3, 6, 1, 4, 0, 2, 5}));
}

TEST(SortSegments, ComparesColumnsAsUnsigned) {
  SourceMap map;
  // Read as signed 32-bit values the first two would be negative and sort before 1.
  for (std::uint32_t column : {4294967295u, 2147483648u, 1u}) map.appendSegment(0, Segment::columnOnly(column));
  sortSegments(map, 0);
  EXPECT_EQ(columnsOf(map, 0), (std::vector<std::uint32_t>{1, 2147483648u, 4294967295u}));
}

TEST(SortSegments, SortsOnlyItsOwnLine) {
  SourceMap map;
  // The sorted line has a neighbour on both sides, so a write beyond either end of its range would
  // show.
  for (std::size_t line : {0, 1, 2}) {
    for (std::uint32_t column : {3u, 1u, 2u}) map.appendSegment(line, Segment::columnOnly(column));
  }
  sortSegments(map, 1);
  EXPECT_EQ(columnsOf(map, 0), (std::vector<std::uint32_t>{3, 1, 2}));
  EXPECT_EQ(columnsOf(map, 1), (std::vector<std::uint32_t>{1, 2, 3}));
  EXPECT_EQ(columnsOf(map, 2), (std::vector<std::uint32_t>{3, 1, 2}));
}

TEST(SortSegments, TrustsALineMarkedSorted) {
  // Sorting is lazy: the flag alone decides, so a sorted line costs nothing.
  SourceMap map;
  map.appendSegment(0, Segment::columnOnly(9));
  map.appendSegment(0, Segment::columnOnly(0));
  // Appending 0 after 9 had turned the flag off; setting it by hand makes the flag disagree with
  // the order. Code that changes a line's order directly must therefore keep the flag right
  // itself.
  map.lines[0].isSorted = true;
  sortSegments(map, 0);
  EXPECT_EQ(columnsOf(map, 0), (std::vector<std::uint32_t>{9, 0}));
}

}  // namespace
}  // namespace vornik

namespace vornik {
namespace {

// Searching from a hint chooses what the plain search chooses, equal columns
// included, whatever the order of the searches.
TEST(FindInSortedLine, AHintNeverChangesTheChoice) {
  std::mt19937 rng(99);
  for (int round = 0; round < 300; ++round) {
    SourceMap map;
    const int lines = 1 + static_cast<int>(rng() % 3);
    for (int l = 0; l < lines; ++l) {
      std::uint32_t column = 0;
      const int count = static_cast<int>(rng() % 30);
      for (int s = 0; s < count; ++s) {
        // Steps of 0 to 2 keep the columns from falling, which findInSortedLine needs since
        // nothing here sorts the line. With at most 29 segments the column reaches 58 at most, so
        // searches up to 69 also go beyond the end.
        column += rng() % 3;  // repeats are common
        map.appendSegment(l, Segment::mapped(column, 0, l, s));
      }
    }
    // One hint serves all searches in the round, so it often comes from another line or a later
    // column and must not mislead the next search.
    SearchHint hint;
    for (int q = 0; q < 200; ++q) {
      // The range includes one line past the last, where both searches must agree as well.
      const auto line = static_cast<std::uint32_t>(rng() % (lines + 1));
      const auto column = static_cast<std::uint32_t>(rng() % 70);
      ASSERT_EQ(findInSortedLine(map, line, column, hint), findInSortedLine(map, line, column))
          << round << " " << line << " " << column;
    }
    // Sweeps along each line, as chaining makes them, take the hint's path.
    for (std::uint32_t line = 0; line < static_cast<std::uint32_t>(lines); ++line) {
      // A step of 0 asks for the same column again, so the hint is also tried with a search that
      // does not move forward.
      for (std::uint32_t column = 0; column < 70; column += rng() % 3) {
        ASSERT_EQ(findInSortedLine(map, line, column, hint), findInSortedLine(map, line, column))
            << round << " " << line << " " << column;
      }
    }
  }
}

}  // namespace
}  // namespace vornik
