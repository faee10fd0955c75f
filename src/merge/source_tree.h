#pragma once
// mergeSourceTree: a merged chain whose sources have maps of their own,
// loaded level by level and merged in their places, recursively.

#include <optional>

#include "base/parallelism.h"
#include "format/map_error.h"
#include "merge/ignored_sources.h"
#include "merge/merge_options.h"
#include "model/source_map.h"

namespace vornik {

// Offers the sources of `map` (the chain's result) to calls.load, then the
// sources of each map it gives, each resolved against the path of the source
// whose map it is, level by level; reads each level's maps on the pool. Then
// decodes the loaded maps on the pool and merges each in place of its source,
// the maps of independent sources at once, and `map` through them. With
// options.ignoreList, the loaded maps' lists join `ignored`. Fails with the
// first map of a level that does not read, when maps lead back to a source on
// their own path, or when the caller ends the merge.
std::optional<MapError> mergeSourceTree(SourceMap& map, IgnoredSources& ignored, const MergeOptions& options,
                                        const Parallelism& parallelism, MergeCalls& calls);

}  // namespace vornik
