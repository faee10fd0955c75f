#pragma once
// chainThroughSources: the sources of a map that have maps of their own,
// each replaced by what its map gives.

#include <span>

#include "model/chain_through.h"
#include "model/model_error.h"
#include "model/source_map.h"

namespace vornik {

// For each source i of `map` for which sourceMaps[i] is a map (a null entry
// or one past the end: none), rewrites the segments of that source as
// chainThrough(map, *sourceMaps[i]) rewrites its segments: to the position,
// source and name that map gives, or to no original position where it gives
// none. Every table of each such map joins `map`'s, its contents replacing
// those `map` holds for the same sources. The source maps must have every
// line sorted (sortAllLines) and must not be `map`; they are only read, so
// several maps may be chained through one map at once.
ModelStatus chainThroughSources(SourceMap& map, std::span<const SourceMap* const> sourceMaps,
                                const ChainOptions& options = {});

// Sorts every line of `map`.
void sortAllLines(SourceMap& map);

}  // namespace vornik
