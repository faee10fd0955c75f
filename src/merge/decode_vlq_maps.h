#pragma once
// decodeVlqMaps: decodes every view into a new map, on the pool.

#include <vector>

#include "base/parallelism.h"
#include "base/result.h"
#include "format/map_error.h"
#include "merge/vlq_map_view.h"
#include "model/model_error.h"
#include "model/source_map.h"

namespace vornik {

// Map i is decoded from view i, with the view's offsets (0 when absent). One
// view is decoded on the calling thread; more, and large mappings texts, go to
// the pool as `parallelism` says. On failure no map is returned and the error
// is that of the lowest failing index K, toMapError(K, modelError), however
// the views were shared out;
// views after a known failure are not decoded. Each view's mappings text is
// let go as soon as it is decoded.
// Every map takes its texts by `rules`; a view's rangeMappings mark its range
// segments (markRangeMappings).
Result<std::vector<SourceMap>, MapError> decodeVlqMaps(std::vector<VlqMapView>& views, const Parallelism& parallelism,
                                                       const TableRules& rules = {});

}  // namespace vornik
