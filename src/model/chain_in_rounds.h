#pragma once
// chainInRounds: a chain of maps chained in rounds of neighbouring pairs at
// once, which gives the map that chaining one step after another gives.

#include <optional>
#include <vector>

#include "base/for_each_piece.h"
#include "base/result.h"
#include "model/chain_through.h"
#include "model/model_error.h"
#include "model/source_map.h"

namespace vornik {

// True when chaining `maps` in rounds gives what chaining them one step after
// another gives: interning a stored source path again gives it back as it is,
// so it makes no difference how often a path is interned on its way to the
// result. (A stored path that still starts with "file://" would lose it once
// more, as would any path of a map with a project root.) The maps must share
// their rules, and hold no null source (contents are worked out by path) and
// no range segment (chained one step after another).
bool roundsGiveTheSameMap(const std::vector<std::optional<SourceMap>>& maps);

// The chain of `maps` (element 0 the map of the last transformation) for maps
// that roundsGiveTheSameMap: 0 through 1, 2 through 3, ... at once through
// `pairs`, then the results the same way, until one map is left, in about
// log2(n) rounds instead of n-1 steps. Each step is chainThroughInPieces in
// the pieces that `steps` gives for the segments of its two maps. The error
// is that of the lowest failing pair of the first failing round. Empties the
// slots.
Result<SourceMap, ModelError> chainInRounds(std::vector<std::optional<SourceMap>>& maps, const ForEachPiece& pairs,
                                            const PiecesFor& steps, const ChainOptions& options = {});

}  // namespace vornik
