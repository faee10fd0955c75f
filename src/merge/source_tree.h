#pragma once
// SourceTree: a merged chain whose sources have maps of their own, loaded
// level by level and merged in their places, recursively.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/parallelism.h"
#include "base/stop_flag.h"
#include "format/input_text.h"
#include "format/map_error.h"
#include "merge/ignored_sources.h"
#include "merge/merge_options.h"
#include "model/source_map.h"

namespace vornik {

// The tree below `map` (the chain's result), merged in steps, so that the
// caller may fetch the maps of a level however it likes (one after another,
// or all at once) while nothing runs here. level() is the sources to offer
// now: first those of `map`, then the sources of each map given, each
// resolved against the path of the source whose map it is, that have not
// been offered yet. The caller gives the map of each source of the level
// (give, in the level's order), then advance() reads the level's maps and
// makes the next level; once a level is empty, merge() decodes the loaded
// maps on the pool and merges each in place of its source, the maps of
// independent sources at once, and `map` through them. With
// options.ignoreList, the loaded maps' lists join `ignored`. Each step looks
// at `stop` between its pieces and fails with kStopped once it is set.
class SourceTree {
 public:
  SourceTree(SourceMap& map, IgnoredSources& ignored, const MergeOptions& options, const Parallelism& parallelism,
             const StopFlag& stop);
  ~SourceTree();  // waits for reads still running
  SourceTree(const SourceTree&) = delete;
  SourceTree& operator=(const SourceTree&) = delete;

  // The sources to offer now, breadth first; empty once the tree is loaded.
  std::span<const SourceRequest> level() const noexcept;
  // The map of level()[index], or none: called for index 0, 1, ... in turn.
  // A large text starts being read on the pool at once. Fails when the map
  // takes the tree beyond options.maxDepth or options.maxMaps.
  std::optional<MapError> give(std::size_t index, std::optional<InputText> text);
  // Once every source of the level has been given: reads the level's maps
  // and makes the next level. Fails with the first map of the level that
  // does not read; the stale entries of the maps' ignore lists found before
  // it go to `warnings` (with options.warnings).
  std::optional<MapError> advance(std::vector<MergeWarning>& warnings);
  // Once the tree is loaded: merges it into `map`. Fails when maps lead back
  // to a source on their own path.
  std::optional<MapError> merge();

 private:
  struct Nodes;
  std::unique_ptr<Nodes> nodes_;
};

}  // namespace vornik
