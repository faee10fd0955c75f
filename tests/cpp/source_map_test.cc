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
  // Leading "./" and "/" are not part of the stored form under an empty root, so these two find
  // the entry that "./a.js" made at index 0.
  EXPECT_EQ(internSource(map, T("a.js")), 0u);
  EXPECT_EQ(internSource(map, T("/a.js")), 0u);
  EXPECT_EQ(map.sources.size(), 2u);
}

TEST(InternName, ComparesByteForByteAndKeepsFirstIndex) {
  SourceMap map;
  EXPECT_EQ(internName(map, T("foo")), 0u);
  EXPECT_EQ(internName(map, T("Foo")), 1u);
  // The empty name is an entry like the others and takes the next index, 2.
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
  // Looks names up again once the table has its full size, so an index given early must survive
  // the growth. Steps of 9973 sample 21 names, from n0 to n199460.
  for (std::uint32_t i = 0; i < kCount; i += 9973) {
    EXPECT_EQ(internName(map, Text::copyOf(std::string("n").append(std::to_string(i)))), i);
    EXPECT_EQ(map.names[i].view(), std::string("n").append(std::to_string(i)));
  }
}

// Merging a whole table in gives what interning its entries one by one gives:
// the same entries and indices, duplicates and the empty text included, and
// the merged table keeps finding and growing.
TEST(InternName, AWholeTableMergesAsEntryByEntry) {
  // `byEntry` is the model and `whole` the table under test; both start as a=0, x=1, ""=2, so that
  // `other` overlaps them in part.
  TextTable other, byEntry, whole;
  for (const char* name : {"b", "", "c", "a", "d"}) other.intern(T(name));
  for (const char* name : {"a", "x", ""}) {
    byEntry.intern(T(name));
    whole.intern(T(name));
  }
  std::vector<std::uint32_t> expected;
  for (std::size_t i = 0; i < other.size(); ++i) expected.push_back(byEntry.intern(other[i]));
  // The result maps each index of `other` to one in `whole`: b is new and gets 3, "" is found at
  // 2, c gets 4, a is found at 0, d gets 5.
  EXPECT_EQ(whole.internAll(other), expected);
  EXPECT_EQ(whole, byEntry);
  EXPECT_EQ(expected, (std::vector<std::uint32_t>{3, 2, 4, 0, 5}));
  for (std::uint32_t i = 0; i < 1000; ++i) whole.intern(Text::copyOf(std::string("n").append(std::to_string(i))));
  EXPECT_EQ(whole.find("d"), 5u);
  // The merged table has 6 entries, so n0 lands at 6 and n999 at 6 + 999 = 1005.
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
  // Contents run parallel to sources by index: setting index 2 first has to fill 0 and 1 with
  // empty texts.
  EXPECT_TRUE(setSourceContent(map, 2, T("X")));
  ASSERT_EQ(map.sourcesContent.size(), 3u);
  EXPECT_EQ(map.sourcesContent[0], "");
  EXPECT_EQ(map.sourcesContent[1], "");
  EXPECT_EQ(map.sourcesContent[2], "X");

  // Index 3 equals the number of sources, the first one out of range. The refusal must leave the
  // contents as they were.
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

// A null source names no file that another source could be: each one gets
// an entry of its own, which stays null, and no search for the empty text
// finds it, in a scanned table and an indexed one alike.
TEST(InternSource, ANullSourceIsAnEntryOfItsOwn) {
  for (const std::size_t before : {std::size_t{0}, std::size_t{20}}) {
    SCOPED_TRACE(testing::Message() << before << " sources before");
    SourceMap map;
    for (std::size_t i = 0; i < before; ++i)
      internSource(map, Text::copyOf(std::string("s").append(std::to_string(i))));
    const auto at = [&](std::uint32_t k) { return static_cast<std::uint32_t>(before + k); };
    EXPECT_EQ(internSource(map, Text::null()), at(0));
    EXPECT_EQ(internSource(map, T("")), at(1));
    EXPECT_EQ(internSource(map, Text::null()), at(2));
    EXPECT_EQ(internSource(map, T("")), at(1));
    EXPECT_EQ(internSource(map, T("./")), at(1));
    EXPECT_EQ(map.sources.find(""), at(1));
    EXPECT_TRUE(map.sources[at(0)].isNull());
    EXPECT_FALSE(map.sources[at(1)].isNull());
    EXPECT_TRUE(map.sources[at(2)].isNull());
    // Merged into another table, each stays an entry of its own.
    SourceMap other;
    internSource(other, Text::null());
    internSource(other, T(""));
    const std::vector<std::uint32_t> indices = other.sources.internAll(map.sources);
    EXPECT_EQ(indices[at(0)], at(0) + 2);
    EXPECT_EQ(indices[at(1)], 1u);
    EXPECT_EQ(indices[at(2)], at(0) + 3);
  }
  EXPECT_TRUE(Text::null().isNull());
  EXPECT_TRUE(Text::null().empty());
  EXPECT_FALSE(Text().isNull());
  EXPECT_FALSE(Text::copyOf(Text::null().view()).isNull());
}

// With rules.keepPaths the sources are stored in their kept form: an
// absolute path keeps its "/", a URL its scheme and host.
TEST(InternSource, KeptPathsAreStoredAsTheMapsGiveThem) {
  SourceMap map;
  map.rules.keepPaths = true;
  EXPECT_EQ(internSource(map, T("/a.js")), 0u);
  EXPECT_EQ(internSource(map, T("a.js")), 1u);
  EXPECT_EQ(internSource(map, T("./a.js")), 1u);
  EXPECT_EQ(internSource(map, T("//a.js")), 2u);
  EXPECT_EQ(internSource(map, T("file:///a.js")), 3u);
  EXPECT_EQ(internSource(map, T("webpack://app/./x/../a.js")), 4u);
  EXPECT_EQ(internSource(map, T("webpack://app/a.js")), 4u);
  std::vector<std::string> stored;
  for (const Text& source : map.sources.entries()) stored.emplace_back(source.view());
  EXPECT_EQ(stored, (std::vector<std::string>{"/a.js", "a.js", "//a.js", "file:///a.js", "webpack://app/a.js"}));
}

// What a second content does to the one stored, with and without
// rules.keepKnownContents: a null content (a JSON null) leaves a known one.
TEST(SetSourceContent, ANullContentLeavesAKnownOneWithTheRule) {
  struct Case {
    const char* what;
    bool keepKnown;
    Text first, second;
    const char* stored;
    bool storedIsNull;
  };
  const std::vector<Case> cases = {
      {"a null replaces a content", false, T("x"), Text::null(), "", true},
      {"a null leaves a content", true, T("x"), Text::null(), "x", false},
      {"an empty content replaces one", true, T("x"), T(""), "", false},
      {"a content replaces a null", true, Text::null(), T("y"), "y", false},
      {"a null after a null stays null", true, Text::null(), Text::null(), "", true},
  };
  for (const Case& c : cases) {
    SourceMap map;
    map.rules.keepKnownContents = c.keepKnown;
    internSource(map, T("a"));
    internSource(map, T("b"));
    ASSERT_TRUE(setSourceContent(map, 1, c.first));
    ASSERT_TRUE(setSourceContent(map, 1, c.second));
    EXPECT_EQ(map.sourcesContent[1].view(), c.stored) << c.what;
    EXPECT_EQ(map.sourcesContent[1].isNull(), c.storedIsNull) << c.what;
    EXPECT_TRUE(map.sourcesContent[0].isNull()) << c.what << ": the padding is null";
  }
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
  // Column 2 came after column 4, so the line is unsorted, and `lastColumn` is the column appended
  // last, not the largest one.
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
  // Column 0 after column 9 leaves the line unsorted, so the copy has a flag to carry over that
  // differs from that of a sorted line.
  map.appendSegment(0, Segment::mapped(0, 0, 1, 2, 0));
  ASSERT_FALSE(map.lines[0].isSorted);

  SourceMap copy = map.deepCopy();
  EXPECT_EQ(copy, map);
  // From here only the copy changes; storage shared with the original would show up in the checks
  // on `map`.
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
  // Gives 100 lines of 100 segments each, the two counts in the bound below.
  for (std::uint32_t column = 0; column < 10000; ++column) map.appendSegment(column / 100, Segment::columnOnly(column));
  const std::size_t withSegments = map.memoryBytes();
  EXPECT_GE(withSegments - empty, 10000 * sizeof(Segment) + 100 * sizeof(GeneratedLine));

  internSource(map, T("a.js"));
  ASSERT_TRUE(setSourceContent(map, 0, Text::copyOf(std::string(100000, 'x'))));
  for (int i = 0; i < 1000; ++i) internName(map, Text::copyOf("name" + std::to_string(i)));
  // A lower bound, as spare capacity may add more: each name has at least the 4 bytes of "name"
  // plus its `Text` entry.
  EXPECT_GE(map.memoryBytes() - withSegments, 100000u + 1000 * (4 + sizeof(Text)));
  // A copy holds as much again.
  EXPECT_GE(map.deepCopy().memoryBytes(), 10000 * sizeof(Segment) + 100000);
}

}  // namespace
}  // namespace vornik
