#include "model/remap_tree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "model/chain_sources.h"
#include "piece_runners.h"

namespace vornik {
namespace {

Text t(const char* bytes) { return Text::copyOf(bytes); }

// --- traceColumn ---------------------------------------------------------

// A line with the columns 0, 5, 5, 9.
std::vector<Segment> lineOf0559() {
  return {Segment::mapped(0, 0, 0, 0), Segment::mapped(5, 0, 0, 1), Segment::mapped(5, 0, 0, 2),
          Segment::mapped(9, 0, 0, 3)};
}

struct ColumnCase {
  std::uint32_t column;
  std::optional<std::size_t> found;  // index into the line
};
void PrintTo(const ColumnCase& c, std::ostream* os) { *os << "column " << c.column; }

class TraceColumn : public testing::TestWithParam<ColumnCase> {};

TEST_P(TraceColumn, FindsTheFirstAtTheColumnElseTheLastBefore) {
  const ColumnCase& c = GetParam();
  const std::vector<Segment> line = lineOf0559();
  // The hint only speeds the search up: from every start the same segment.
  for (std::size_t start = 0; start <= line.size() + 1; ++start) {
    std::size_t hint = start;
    EXPECT_EQ(traceColumn(line, c.column, hint), c.found) << "hint " << start;
    if (c.found) {
      EXPECT_EQ(hint, *c.found);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TraceColumn,
                         testing::Values(ColumnCase{0, 0}, ColumnCase{3, 0},
                                         ColumnCase{5, 1},  // the first of the two at 5
                                         ColumnCase{7, 2},  // the last one before 7
                                         ColumnCase{9, 3}, ColumnCase{12, 3}));

TEST(TraceColumn, FindsNothingBeforeTheFirstSegmentOrOnAnEmptyLine) {
  const std::vector<Segment> line = {Segment::mapped(4, 0, 0, 0), Segment::mapped(8, 0, 0, 0)};
  std::size_t hint = 1;
  EXPECT_EQ(traceColumn(line, 3, hint), std::nullopt);
  EXPECT_EQ(traceColumn(std::span<const Segment>(), 3, hint), std::nullopt);
}

TEST(TraceColumn, GallopsAlongALongLine) {
  std::vector<Segment> line;
  for (std::uint32_t c = 0; c < 1000; ++c) line.push_back(Segment::mapped(2 * c, 0, 0, c));
  std::size_t hint = 0;
  for (std::uint32_t column = 0; column < 2000; column += 7) {
    ASSERT_EQ(traceColumn(line, column, hint), column / 2) << column;
  }
  // And back again.
  EXPECT_EQ(traceColumn(line, 3, hint), 1u);
}

// --- remapTree -----------------------------------------------------------

// A tree of a root map whose sources lead to `links`, and nodes below it,
// with the texts of their names, which `remap` gives and counts as asked.
struct TreeBuilder {
  RemapTree tree;
  std::vector<const char*> names;
  std::vector<int> asked;

  std::uint32_t node(const std::vector<std::vector<Segment>>& lines, const std::vector<const char*>& nodeNames,
                     std::vector<RemapLink> links) {
    RemapNode& node = tree.nodes.emplace_back();
    for (std::size_t l = 0; l < lines.size(); ++l) {
      node.map.lines.resize(std::max(node.map.lines.size(), l + 1));
      for (const Segment& segment : lines[l]) node.map.appendSegment(l, segment);
    }
    sortAllLines(node.map);
    node.firstName = tree.nameCount;
    tree.nameCount += static_cast<std::uint32_t>(nodeNames.size());
    names.insert(names.end(), nodeNames.begin(), nodeNames.end());
    asked.resize(names.size());
    node.sources = std::move(links);
    return static_cast<std::uint32_t>(tree.nodes.size() - 1);
  }

  RemappedMap remap(const Pieces& pieces = {}) {
    return remapTree(
        tree,
        [&](std::uint32_t name) {
          ++asked[name];
          return t(names[name]);
        },
        pieces);
  }

  RemapLink original(const char* path, std::uint32_t content = kNoIndex, bool ignored = false) {
    RemapOriginal original;
    original.path = tree.paths.intern(t(path));
    original.content = content;
    original.ignored = ignored;
    tree.originals.push_back(original);
    return RemapLink{true, static_cast<std::uint32_t>(tree.originals.size() - 1)};
  }
};

std::vector<Segment> lineSegments(const RemappedMap& result, std::size_t line) {
  const std::span<const Segment> segments = result.map.segments(line);
  return {segments.begin(), segments.end()};
}

std::vector<std::string> texts(const TextTable& table) {
  std::vector<std::string> out;
  for (const Text& text : table.entries()) out.emplace_back(text.view());
  return out;
}

TEST(RemapTree, TracesThroughEachMapAndLeavesOutWhatFindsNothing) {
  TreeBuilder b;
  // Root -> mid -> a.js. mid's line 0: col 2 -> a.js 7:1, col 6 -> nothing.
  const RemapLink a = b.original("a.js");
  b.node({{Segment::mapped(0, 0, 0, 2), Segment::mapped(1, 0, 0, 0), Segment::mapped(2, 0, 0, 6),
           Segment::mapped(3, 0, 1, 0), Segment::mapped(4, 0, 0, 9)}},
         {}, {RemapLink{false, 1}});
  b.node({{Segment::mapped(2, 0, 7, 1), Segment::columnOnly(6)}}, {}, {a});
  const RemappedMap result = b.remap();
  // col 1 points before mid's first segment and col 3 at a line mid lacks:
  // both are left out. col 2 finds mid's sourceless segment, and col 4 (the
  // last segment before column 9) too, which repeats it and is left out.
  EXPECT_EQ(lineSegments(result, 0), (std::vector<Segment>{Segment::mapped(0, 0, 7, 1), Segment::columnOnly(2)}));
  EXPECT_EQ(texts(result.map.sources), (std::vector<std::string>{"a.js"}));
}

TEST(RemapTree, TakesTheNameOfTheDeepestMapThatGivesOne) {
  TreeBuilder b;
  const RemapLink a = b.original("a.js");
  // Root segments at columns 0..3, each named by the root, each leading to
  // mid's column of the same number.
  b.node({{Segment::mapped(0, 0, 0, 0, 0), Segment::mapped(1, 0, 0, 1, 0), Segment::mapped(2, 0, 0, 2, 0),
           Segment::mapped(3, 0, 0, 3)}},
         {"outer"}, {RemapLink{false, 1}});
  // mid: col 0 unnamed, col 1 named "inner", col 2 named "" (which counts as
  // no name), col 3 named "inner".
  b.node({{Segment::mapped(0, 0, 0, 0), Segment::mapped(1, 0, 0, 1, 0), Segment::mapped(2, 0, 0, 2, 1),
           Segment::mapped(3, 0, 0, 3, 0)}},
         {"inner", ""}, {a});
  const RemappedMap result = b.remap();
  EXPECT_EQ(lineSegments(result, 0),
            (std::vector<Segment>{Segment::mapped(0, 0, 0, 0, 0), Segment::mapped(1, 0, 0, 1, 1),
                                  Segment::mapped(2, 0, 0, 2), Segment::mapped(3, 0, 0, 3, 1)}));
  EXPECT_EQ(texts(result.map.names), (std::vector<std::string>{"outer", "inner"}));
  EXPECT_EQ(result.nameFrom, (std::vector<std::uint32_t>{0, 1}));
  // Each name is asked for once, the empty one too (which the result leaves out).
  EXPECT_EQ(b.asked, (std::vector<int>{1, 1, 1}));
}

TEST(RemapTree, LeavesOutRepeatsAndSourcelessSegmentsThatAddNothing) {
  TreeBuilder b;
  const RemapLink a = b.original("a.js");
  b.node({{Segment::columnOnly(0), Segment::columnOnly(1), Segment::mapped(2, 0, 0, 0), Segment::mapped(3, 0, 0, 0),
           Segment::columnOnly(4), Segment::columnOnly(5), Segment::mapped(6, 0, 0, 0), Segment::mapped(7, 0, 0, 0, 0),
           Segment::mapped(8, 0, 0, 0, 0)},
          {Segment::mapped(0, 0, 0, 0)}},
         {"n"}, {a});
  const RemappedMap result = b.remap();
  EXPECT_EQ(lineSegments(result, 0),
            (std::vector<Segment>{Segment::mapped(2, 0, 0, 0), Segment::columnOnly(4), Segment::mapped(6, 0, 0, 0),
                                  Segment::mapped(7, 0, 0, 0, 0)}));
  // A new line starts afresh: its first segment repeats the last one of line 0.
  EXPECT_EQ(lineSegments(result, 1), (std::vector<Segment>{Segment::mapped(0, 0, 0, 0)}));
}

TEST(RemapTree, ListsTablesContentsAndIgnoredSourcesInOrderOfFirstUse) {
  TreeBuilder b;
  // Two originals share b.js: the last content met (contents 0 and 1) wins,
  // and a missing one replaces none. c.js is ignored; so is the empty path,
  // which maps nothing but is listed as a source once reached.
  const RemapLink a = b.original("a.js");
  const RemapLink b1 = b.original("b.js", 0);
  const RemapLink c = b.original("c.js", kNoIndex, true);
  const RemapLink b2 = b.original("b.js", 1);
  const RemapLink b3 = b.original("b.js");
  const RemapLink empty = b.original("", 2, true);
  b.node({{Segment::mapped(0, 2, 0, 0), Segment::mapped(1, 1, 0, 0), Segment::mapped(2, 5, 0, 0),
           Segment::mapped(3, 3, 0, 0), Segment::mapped(4, 4, 0, 0), Segment::mapped(5, 0, 0, 0)}},
         {}, {a, b1, c, b2, b3, empty});
  const RemappedMap result = b.remap();
  EXPECT_EQ(texts(result.map.sources), (std::vector<std::string>{"c.js", "b.js", "", "a.js"}));
  EXPECT_EQ(result.sourcesContent, (std::vector<std::uint32_t>{kNoIndex, 1, kNoIndex, kNoIndex}));
  EXPECT_EQ(result.ignoreList, (std::vector<std::uint32_t>{0, 2}));
  EXPECT_EQ(lineSegments(result, 0),
            (std::vector<Segment>{Segment::mapped(0, 0, 0, 0), Segment::mapped(1, 1, 0, 0), Segment::columnOnly(2),
                                  Segment::mapped(3, 1, 0, 0), Segment::mapped(5, 3, 0, 0)}));
}

TEST(RemapTree, TracesInPiecesAsInOnePass) {
  TreeBuilder b;
  const RemapLink a = b.original("a.js");
  const RemapLink z = b.original("z.js", 0, true);
  std::vector<std::vector<Segment>> root(40), mid(40);
  for (std::uint32_t l = 0; l < 40; ++l) {
    for (std::uint32_t c = 0; c < 30; ++c) {
      if (c % 7 == 3) {
        root[l].push_back(Segment::columnOnly(c));
      } else {
        root[l].push_back(Segment::mapped(c, 0, (l * 7 + c) % 45, (c * 5) % 31, c % 3 == 0 ? 0 : kNoIndex));
      }
      if (c % 4 != 1) mid[l].push_back(Segment::mapped(c + 1, c % 2, l, c / 3, c % 5 == 0 ? 1 : kNoIndex));
    }
  }
  b.node(root, {"r"}, {RemapLink{false, 1}});
  b.node(mid, {"m", ""}, {a, z});
  const RemappedMap whole = b.remap();
  for (const ForEachPiece& runner :
       {ForEachPiece(testing_support::lastFirst), ForEachPiece(testing_support::eachOnAThread)}) {
    const RemappedMap pieces = b.remap(Pieces{runner, 7});
    EXPECT_TRUE(pieces.map == whole.map);
    EXPECT_EQ(pieces.ignoreList, whole.ignoreList);
    EXPECT_EQ(pieces.sourcesContent, whole.sourcesContent);
  }
}

}  // namespace
}  // namespace vornik
