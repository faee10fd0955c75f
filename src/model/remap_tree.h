#pragma once
// RemapTree: the maps of a remapping drop-in call, each source of each map
// leading to another map or to an original source, and remapTree: the map
// from the root map's generated positions to the original sources, by the
// rules of @jridgewell/remapping, which the drop-in gives segment for segment.
//
// Those rules, where they differ from chainThrough's (chain_through.h):
// - a position is traced to the first segment at its column, else to the last
//   one before it; before the first segment of its line, or on a line with
//   none, it finds nothing and its segment is left out of the result;
// - a segment traced to one without an original position has none;
// - the name is the one the deepest map that gives a name gives (an empty
//   name given there counts, as no name), else none;
// - a segment without an original position at the start of a line or after
//   another such segment, and a segment equal to the one before it (source,
//   original position, name), is left out;
// - sources and names are listed in the order in which the result's segments
//   first reach them, contents where an original source has one (the last
//   one met for a path two originals share), the ignored sources in the
//   order in which they are first reached.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "base/for_each_piece.h"
#include "model/segment.h"
#include "model/source_map.h"
#include "model/text.h"
#include "model/text_table.h"

namespace vornik {

// Where a source of a map leads: a map of the tree or an original source.
struct RemapLink {
  bool original = true;
  std::uint32_t index = 0;  // into RemapTree::originals, or RemapTree::nodes
};

// One map of the tree. Its segments keep the input's own indices: a segment's
// source is an index into `sources`, its name i name `firstName + i` of the
// tree. The names' texts are the caller's, asked for as the result needs them.
struct RemapNode {
  SourceMap map;                   // lines and segments only; every line sorted
  std::uint32_t firstName = 0;     // the tree's number of the input's name 0
  std::vector<RemapLink> sources;  // the input's source i: where it leads
};

// A source that no map continues. Its content is one that the caller keeps
// (a text, a JavaScript string): the tree only says which one goes where.
struct RemapOriginal {
  std::uint32_t path = 0;            // index into RemapTree::paths (which may be the empty path)
  std::uint32_t content = kNoIndex;  // index among the caller's contents; kNoIndex: none
  bool ignored = false;              // listed in the result's ignoreList when reached
};

struct RemapTree {
  std::vector<RemapNode> nodes;  // nodes[0] is the root, the map of the final output
  std::vector<RemapOriginal> originals;
  TextTable paths;              // each original's path, each text once
  std::uint32_t nameCount = 0;  // the names of every map, as the nodes number them
};

// The text of name `name` of the tree. Asked for at most once per name, on
// the thread that called remapTree, and only for the names that the result's
// segments reach: a map's names that nothing uses are never read.
using RemapNameText = std::function<Text(std::uint32_t name)>;

// The result: the map (lines, `sources` and `names` in order of first use),
// with a content or none for each source and the indices of the ignored ones.
struct RemappedMap {
  SourceMap map;
  std::vector<std::uint32_t> sourcesContent;  // as long as map.sources: the caller's content, or kNoIndex
  std::vector<std::uint32_t> ignoreList;      // indices into map.sources, in order of first use
  std::vector<std::uint32_t> nameFrom;        // as long as map.names: the tree's name each was first read from
};

// The root's segments, line by line in column order, traced through the tree.
// Reads the tree only; traces in `pieces` (on several threads at once).
RemappedMap remapTree(const RemapTree& tree, const RemapNameText& names, const Pieces& pieces = {});

// The segment that a lookup of `column` on `line` of a sorted map finds by the
// rules above: the first at the column, else the last before it; none before
// the first segment, on an empty line or beyond the map's lines. `hint` (a
// segment index on the same line, or anything) starts the search there.
std::optional<std::size_t> traceColumn(std::span<const Segment> line, std::uint32_t column, std::size_t& hint);

}  // namespace vornik
