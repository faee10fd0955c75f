#include "merge/chain_maps.h"

#include "merge/decode_vlq_maps.h"
#include "model/chain_through.h"

namespace vornik {

Result<SourceMap, MapError> chainMaps(std::vector<std::optional<SourceMap>>& maps) {
  if (maps.empty()) return MapError{MapErrorKind::Internal, "no source maps to merge"};
  SourceMap current = std::move(*maps.back());
  maps.back().reset();
  for (std::size_t i = maps.size() - 1; i-- > 0;) {
    if (ModelStatus status = chainThrough(*maps[i], current)) {
      maps.clear();
      return toMapError(*status);
    }
    current = std::move(*maps[i]);  // releases the previous current map
    maps[i].reset();
  }
  return current;
}

}  // namespace vornik
