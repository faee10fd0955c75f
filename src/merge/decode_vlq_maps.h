#pragma once
// decodeVlqMaps: decodes every input record into a new map, on the pool.

#include <vector>

#include "base/parallelism.h"
#include "base/result.h"
#include "base/stop_flag.h"
#include "format/map_error.h"
#include "format/vlq_map.h"
#include "model/source_map.h"

namespace vornik {

// Map i is decoded from record i, with the record's offsets (0 when absent);
// an index map section by section into the map it flattens to. An absent
// source or content entry is decoded as the empty text. One record is
// decoded on the calling thread; more, and large mappings texts, go to the
// pool as `parallelism` says. On failure no map is returned and the error is
// that of the lowest failing index K, toMapError(K, modelError), however the
// records were shared out; records after a known failure are not decoded.
// Each record's mappings texts are moved out and let go as soon as it is
// decoded; the rest of the record stays. Every map takes its texts by
// `rules`; with `nulls` an absent source or content entry is the null text
// (Text::null) instead; a record's rangeMappings mark its range segments
// (markRangeMappings). Once `stop` is set, no further record is decoded and
// the step fails with kStopped.
Result<std::vector<SourceMap>, MapError> decodeVlqMaps(std::vector<VlqMap>& records, const Parallelism& parallelism,
                                                       const TableRules& rules = {}, bool nulls = false,
                                                       const StopFlag* stop = nullptr);

}  // namespace vornik
