#include "merge/chain_maps.h"

#include <utility>

#include "merge/chain_in_rounds.h"
#include "merge/chain_step.h"

namespace vornik {

Result<SourceMap, MapError> chainMaps(std::vector<std::optional<SourceMap>>& maps,
                                      const Parallelism& parallelism) {
  if (maps.empty()) return MapError{MapErrorKind::Internal, "no source maps to merge"};
  if (parallelism.chainsInRounds(maps.size()) && roundsGiveTheSameMap(maps)) return chainInRounds(maps, parallelism);
  SourceMap current = std::move(*maps.back());
  maps.back().reset();
  for (std::size_t i = maps.size() - 1; i-- > 0;) {
    if (ModelStatus status = chainStep(*maps[i], current, parallelism); !status) {
      maps.clear();
      return toMapError(status.error());
    }
    current = std::move(*maps[i]);  // releases the previous current map
    maps[i].reset();
  }
  return current;
}

}  // namespace vornik
