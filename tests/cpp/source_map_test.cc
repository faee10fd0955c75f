#include "model/source_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vornik {
namespace {

Text T(const char* s) { return Text::copyOf(s); }

TEST(InternSource, PathsWithTheSameStoredFormShareOneEntry) {
  SourceMap map;
  EXPECT_EQ(internSource(map, T("./a.js")), 0u);
  EXPECT_EQ(internSource(map, T("b.js")), 1u);
  EXPECT_EQ(internSource(map, T("a.js")), 0u);
  EXPECT_EQ(internSource(map, T("/a.js")), 0u);
  EXPECT_EQ(map.sources.size(), 2u);
}

TEST(InternName, ComparesByteForByteAndKeepsFirstIndex) {
  SourceMap map;
  EXPECT_EQ(internName(map, T("foo")), 0u);
  EXPECT_EQ(internName(map, T("Foo")), 1u);
  EXPECT_EQ(internName(map, T("")), 2u);
  EXPECT_EQ(internName(map, T("foo")), 0u);
  EXPECT_EQ(internName(map, T("")), 2u);
  EXPECT_EQ(map.names.size(), 3u);
}

// A table of many distinct names keeps the order and indices of a scan
// (append order), and stays linear: 200,000 names intern in well under a second.
TEST(InternName, ManyDistinctNamesKeepAppendOrder) {
  SourceMap map;
  constexpr std::uint32_t kCount = 200000;
  for (std::uint32_t i = 0; i < kCount; ++i) {
    ASSERT_EQ(internName(map, Text::copyOf(std::string("n").append(std::to_string(i)))), i);
  }
  for (std::uint32_t i = 0; i < kCount; i += 9973) {
    EXPECT_EQ(internName(map, Text::copyOf(std::string("n").append(std::to_string(i)))), i);
    EXPECT_EQ(map.names[i].view(), std::string("n").append(std::to_string(i)));
  }
}

// Merging a whole table in gives what interning its entries one by one gives:
// the same entries and indices, duplicates and the empty text included, and
// the merged table keeps finding and growing.
TEST(InternName, AWholeTableMergesAsEntryByEntry) {
  TextTable other, byEntry, whole;
  for (const char* name : {"b", "", "c", "a", "d"}) other.intern(T(name));
  for (const char* name : {"a", "x", ""}) {
    byEntry.intern(T(name));
    whole.intern(T(name));
  }
  std::vector<std::uint32_t> expected;
  for (std::size_t i = 0; i < other.size(); ++i) expected.push_back(byEntry.intern(other[i]));
  EXPECT_EQ(whole.internAll(other), expected);
  EXPECT_EQ(whole, byEntry);
  EXPECT_EQ(expected, (std::vector<std::uint32_t>{3, 2, 4, 0, 5}));
  for (std::uint32_t i = 0; i < 1000; ++i) whole.intern(Text::copyOf(std::string("n").append(std::to_string(i))));
  EXPECT_EQ(whole.find("d"), 5u);
  EXPECT_EQ(whole.find("n999"), 1005u);
}

// A small table is scanned and a larger one indexed: on either side of the
// change, whether it came from interning or from a reserve, every entry keeps
// its index, a repeat finds it, and an absent text is not found.
TEST(TextTable, KeepsIndicesWhereItChangesFromScanningToAnIndex) {
  struct Case {
    std::size_t count;
    std::size_t reserved;  // reserve() before the first intern; 0: none
  };
  for (const Case& c : {Case{1, 0}, Case{8, 0}, Case{9, 0}, Case{17, 0}, Case{40, 0}, Case{3, 1}, Case{9, 8},
                        Case{9, 9}, Case{12, 30}}) {
    SCOPED_TRACE(testing::Message() << c.count << " entries, " << c.reserved << " reserved");
    TextTable table;
    table.reserve(c.reserved);
    const auto name = [](std::size_t i) { return Text::copyOf(std::string("e").append(std::to_string(i))); };
    for (std::size_t i = 0; i < c.count; ++i) {
      ASSERT_EQ(table.intern(name(i)), i);
      // Each entry so far, again: none is appended twice.
      for (std::size_t j = 0; j <= i; ++j) ASSERT_EQ(table.intern(name(j)), j);
    }
    EXPECT_EQ(table.size(), c.count);
    for (std::size_t i = 0; i < c.count; ++i) EXPECT_EQ(table.find(name(i).view()), i);
    EXPECT_EQ(table.find("absent"), kNoIndex);
    EXPECT_EQ(table.find(""), kNoIndex);
    table.reserve(2 * c.count);
    EXPECT_EQ(table.intern(name(c.count - 1)), c.count - 1);
    EXPECT_EQ(table.intern(T("")), c.count);
  }
}

TEST(SetSourceContent, PadsWithEmptyTextsAndRefusesUnknownSources) {
  SourceMap map;
  for (const char* s : {"a", "b", "c"}) internSource(map, T(s));
  EXPECT_TRUE(setSourceContent(map, 2, T("X")));
  ASSERT_EQ(map.sourcesContent.size(), 3u);
  EXPECT_EQ(map.sourcesContent[0], "");
  EXPECT_EQ(map.sourcesContent[1], "");
  EXPECT_EQ(map.sourcesContent[2], "X");

  ModelStatus status = setSourceContent(map, 3, T("Y"));
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().kind, ModelErrorKind::SourceIndexOutOfRange);
  EXPECT_FALSE(status.error().detail);
  EXPECT_EQ(map.sourcesContent.size(), 3u);

  EXPECT_TRUE(setSourceContent(map, 2, T("Z")));
  EXPECT_TRUE(setSourceContent(map, 0, T("")));
  EXPECT_EQ(map.sourcesContent[2], "Z");
  EXPECT_EQ(map.sourcesContent[0], "");
}

TEST(SourceMap, NewMapIsEmpty) {
  SourceMap map("/root");
  EXPECT_EQ(map.projectRoot, "/root");
  EXPECT_TRUE(map.sources.empty());
  EXPECT_TRUE(map.sourcesContent.empty());
  EXPECT_TRUE(map.names.empty());
  EXPECT_TRUE(map.lines.empty());
}

TEST(SourceMap, AppendingToAnEarlierLineKeepsEveryLinesSegments) {
  SourceMap map;
  map.appendSegment(2, Segment::columnOnly(4));
  EXPECT_EQ(map.lines.size(), 3u);
  EXPECT_TRUE(map.lines[0].empty());
  map.appendSegment(3, Segment::columnOnly(1));
  map.appendSegment(2, Segment::columnOnly(2));  // line 2 no longer ends the store
  map.appendSegment(3, Segment::columnOnly(0));
  ASSERT_EQ(map.segments(2).size(), 2u);
  EXPECT_EQ(map.segments(2)[0].generatedColumn, 4u);
  EXPECT_EQ(map.segments(2)[1].generatedColumn, 2u);
  EXPECT_FALSE(map.lines[2].isSorted);
  EXPECT_EQ(map.lines[2].lastColumn, 2u);
  ASSERT_EQ(map.segments(3).size(), 2u);
  EXPECT_EQ(map.segments(3)[0].generatedColumn, 1u);
  EXPECT_EQ(map.segments(3)[1].generatedColumn, 0u);
  EXPECT_EQ(map.segmentCount(), 4u);
}

TEST(SourceMap, DeepCopyIsIndependent) {
  SourceMap map("/root");
  internSource(map, T("a.js"));
  internName(map, T("n"));
  map.appendSegment(0, Segment::columnOnly(9));
  map.appendSegment(0, Segment::mapped(0, 0, 1, 2, 0));
  ASSERT_FALSE(map.lines[0].isSorted);

  SourceMap copy = map.deepCopy();
  EXPECT_EQ(copy, map);
  copy.segments(0)[0].generatedColumn = 1;
  copy.lines[0].isSorted = true;
  internSource(copy, T("b.js"));
  internName(copy, T("m"));
  EXPECT_EQ(map.segments(0)[0].generatedColumn, 9u);
  EXPECT_FALSE(map.lines[0].isSorted);
  EXPECT_EQ(map.sources.size(), 1u);
  EXPECT_EQ(map.names.size(), 1u);
  // The copy's index still finds the shared texts.
  EXPECT_EQ(internSource(copy, T("a.js")), 0u);
  EXPECT_EQ(internName(copy, T("n")), 0u);
}

// What a map reports to the host must cover each part of it: every segment,
// every table entry and content byte.
TEST(SourceMap, MemoryBytesCoverSegmentsTablesAndContents) {
  SourceMap map;
  const std::size_t empty = map.memoryBytes();
  for (std::uint32_t column = 0; column < 10000; ++column) map.appendSegment(column / 100, Segment::columnOnly(column));
  const std::size_t withSegments = map.memoryBytes();
  EXPECT_GE(withSegments - empty, 10000 * sizeof(Segment) + 100 * sizeof(GeneratedLine));

  internSource(map, T("a.js"));
  ASSERT_TRUE(setSourceContent(map, 0, Text::copyOf(std::string(100000, 'x'))));
  for (int i = 0; i < 1000; ++i) internName(map, Text::copyOf("name" + std::to_string(i)));
  EXPECT_GE(map.memoryBytes() - withSegments, 100000u + 1000 * (4 + sizeof(Text)));
  // A copy holds as much again.
  EXPECT_GE(map.deepCopy().memoryBytes(), 10000 * sizeof(Segment) + 100000);
}

}  // namespace
}  // namespace vornik
