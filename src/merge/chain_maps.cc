/*
 * Folds a list of maps into one, either in rounds of pairs or step by step from the last slot to
 * the first. In the stepwise path, current holds the result so far and each step rewrites the next
 * earlier map through it.
 */
#include "merge/chain_maps.h"

#include <utility>

#include "model/chain_in_rounds.h"
#include "model/chain_through.h"

namespace vornik {

Result<SourceMap, MapError> chainMaps(std::vector<std::optional<SourceMap>>& maps, const Parallelism& parallelism,
                                      const ChainOptions& options, IgnoredSources* ignored) {
  if (maps.empty()) return MapError{MapErrorKind::Internal, "no source maps to merge"};
  const PiecesFor steps = [&](std::size_t segments) { return parallelism.chainStep(segments); };
  const bool carries = ignored != nullptr && !ignored->empty();
  if (!carries && parallelism.chainsInRounds(maps.size()) && roundsGiveTheSameMap(maps)) {
    Result<SourceMap, ModelError> chained = chainInRounds(maps, parallelism.perItem(maps.size() / 2), steps, options);
    if (!chained) return toMapError(chained.error());
    return std::move(chained).value();
  }
  SourceMap current = std::move(*maps.back());
  maps.back().reset();
  // With three maps i takes 1, then 0; with one map the body never runs and that map is returned
  // as it is.
  for (std::size_t i = maps.size() - 1; i-- > 0;) {
    // Must come before the step below, which rewrites maps[i].
    if (carries) ignored->carryThrough(*maps[i], current);
    const Pieces pieces = steps(maps[i]->segmentCount() + current.segmentCount());
    if (ModelStatus status = chainThroughInPieces(*maps[i], current, pieces, options); !status) {
      maps.clear();
      return toMapError(status.error());
    }
    current = std::move(*maps[i]);  // releases the previous current map
    maps[i].reset();
  }
  return current;
}

}  // namespace vornik
