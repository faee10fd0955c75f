#pragma once
// mergeMapTexts: merges the maps of a build chain, given as JSON texts from the
// last transformation (element 0) back to the first, into one map.

#include <vector>

#include "format/input_text.h"
#include "format/map_error.h"
#include "merge/work_pool.h"
#include "model/result.h"
#include "model/source_map.h"

namespace vornik {

// Merges of fewer input bytes than this run wholly on the calling thread when
// no pool is given.
inline constexpr std::size_t kPoolThresholdBytes = 512 * 1024;

// Parses and decodes every text on `pool` (a single text on the calling
// thread), then chains the maps on the calling thread. The texts are released
// as soon as they have been read.
Result<SourceMap, MapError> mergeMapTexts(std::vector<InputText> texts, WorkPool& pool);
// The same on the process-wide pool, or on the calling thread for a single
// text or fewer than kPoolThresholdBytes in all.
Result<SourceMap, MapError> mergeMapTexts(std::vector<InputText> texts);
// The same on `pool`, or all on the calling thread when it is null.
Result<SourceMap, MapError> mergeMapTexts(std::vector<InputText> texts, WorkPool* pool);

}  // namespace vornik
