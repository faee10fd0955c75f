#pragma once
// chainMaps: chains decoded maps, from the last element back to the first.

#include <optional>
#include <vector>

#include "base/parallelism.h"
#include "base/result.h"
#include "format/map_error.h"
#include "merge/ignored_sources.h"
#include "model/chain_through.h"
#include "model/source_map.h"

namespace vornik {

// Element 0 is the map of the last transformation, the last element that of
// the first. Chains slot n-2 through the last, then n-3 through that result,
// and so on; the result is element 0's map, rewritten. Empties the slots.
// As `parallelism` says, large steps sort the earlier map's lines and rewrite
// the later map's segments on the pool, and long chains are chained in rounds
// of neighbouring pairs at once; the result is the same. With `ignored`
// (not empty), each step first carries the ignored sources of its later map
// to the earlier one, and the chain goes one step after another.
Result<SourceMap, MapError> chainMaps(std::vector<std::optional<SourceMap>>& maps, const Parallelism& parallelism,
                                      const ChainOptions& options = {}, IgnoredSources* ignored = nullptr);

}  // namespace vornik
