#pragma once
// SourceTree: a merged chain whose sources have maps of their own, loaded
// level by level and merged in their places, recursively.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/parallelism.h"
#include "base/result.h"
#include "format/input_text.h"
#include "format/map_error.h"
#include "merge/merge_map_texts.h"
#include "merge/merge_options.h"

namespace vornik {

// A source offered to the loader: its stored path, the path of the source
// whose map named it (none for a source of the chain's result) and its depth
// (0 for those).
struct SourceRequest {
  std::string path;
  std::optional<std::string> importer;
  std::size_t depth = 0;
};

// Use: while level() is not empty, give each source of it its map's text
// (provide) or nothing, then advance(); then merge(). Each path is offered
// once, breadth first: the chain's sources in their order, then the sources
// of each loaded map in the order of those maps and of their lists. An empty
// path is never offered.
class SourceTree {
 public:
  SourceTree(ChainedMap chained, const MergeOptions& options, const Parallelism& parallelism);
  ~SourceTree();
  SourceTree(const SourceTree&) = delete;
  SourceTree& operator=(const SourceTree&) = delete;

  // The sources to offer now.
  const std::vector<SourceRequest>& level() const noexcept;
  // The text of the map of level()[i].
  void provide(std::size_t i, InputText text);
  // Reads the level's maps, on the pool; the next level is the sources that
  // their maps name, each resolved against the path of the source whose map it is,
  // that have not been offered yet. Fails with the first map of the level
  // that does not read.
  std::optional<MapError> advance();
  // Decodes the loaded maps on the pool and merges each in place of its
  // source, the maps of independent sources at once; fails when maps lead
  // back to a source on their own path.
  Result<MergedMap, MapError> merge();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vornik
