#include "merge/parse_vlq_maps.h"

#include <optional>

#include "base/lowest_failure.h"

namespace vornik {

Result<std::vector<VlqMap>, MapError> parseVlqMaps(std::vector<InputText>& texts, ReadResults& results,
                                                   const Parallelism& parallelism, const ReadOptions& options) {
  const std::size_t n = texts.size();
  // Once input K fails, inputs after K need not be read: only a lower index
  // could change the error reported. Inputs before K are always read.
  LowestFailure<MapError> failure;
  const auto failed = [&](std::size_t i) { failure.record(i, toMapError(i, results[i]->error())); };
  for (std::size_t i = 0; i < n; ++i) {
    if (results[i] && !results[i]->ok()) {
      failed(i);
      break;
    }
  }

  parallelism.perItem(n)(n, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end && !failure.skips(i); ++i) {
      if (results[i]) continue;  // read already
      results[i].emplace(readVlqMap(texts[i], options));
      texts[i] = InputText();
      if (!results[i]->ok()) failed(i);
    }
  });
  if (std::optional<MapError> error = std::move(failure).take()) return std::move(*error);

  std::vector<VlqMap> records;
  records.reserve(n);
  for (auto& result : results) records.push_back(std::move(*result).value());
  return records;
}

}  // namespace vornik
