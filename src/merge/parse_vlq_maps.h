#pragma once
// parseVlqMaps: reads every input text into a record, on the pool.

#include <optional>
#include <vector>

#include "base/parallelism.h"
#include "base/result.h"
#include "format/input_text.h"
#include "format/map_error.h"
#include "format/vlq_map.h"

namespace vornik {

// Entry i is the result of reading text i, or empty while it is unread (texts
// may start being read before all of them are at hand).
using ReadResults = std::vector<std::optional<Result<VlqMap, ReadError>>>;

// Reads text i into record i, for every text whose result is still empty:
// one text on the calling thread, more on the pool as `parallelism` says;
// text 0 with `first` when given, the others with `options`. Each text is
// released once read. When texts cannot be read, fails with the error of the
// lowest such index K, which toMapError(K, readError) gives.
Result<std::vector<VlqMap>, MapError> parseVlqMaps(std::vector<InputText>& texts, ReadResults& results,
                                                   const Parallelism& parallelism, const ReadOptions& options = {},
                                                   const ReadOptions* first = nullptr);

}  // namespace vornik
