#pragma once
// parseVlqMaps: reads every input text into a record, on the pool.

#include <optional>
#include <vector>

#include "format/input_text.h"
#include "format/map_error.h"
#include "format/vlq_map.h"
#include "merge/work_pool.h"
#include "model/result.h"

namespace vornik {

// Reads text i into record i. One text is read on the calling thread; more
// go to `pool`. Each text is released once read. When texts cannot be read,
// fails with the error of the lowest such index K: an Internal MapError whose
// detail is "input map K: <reader message> at line L column C".
Result<std::vector<VlqMap>, MapError> parseVlqMaps(std::vector<InputText>& texts, WorkPool* pool);

// The reading of texts that started before all of them were at hand: entry i
// is the result of text i, or empty while the text is still unread.
using ReadResults = std::vector<std::optional<Result<VlqMap, ReadError>>>;

// Reads every text whose result is still empty (on `pool` when given), then
// returns the records in order, or the error of the lowest unreadable text.
Result<std::vector<VlqMap>, MapError> finishReading(std::vector<InputText>& texts, ReadResults& results,
                                                    WorkPool* pool);

// The detail text for a read error of input `index`.
std::string readErrorDetail(std::size_t index, const ReadError& error);

}  // namespace vornik
