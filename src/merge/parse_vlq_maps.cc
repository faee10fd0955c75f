#include "merge/parse_vlq_maps.h"

#include <optional>

#include "base/lowest_failure.h"

namespace vornik {

Result<std::vector<VlqMap>, MapError> parseVlqMaps(std::vector<InputText>& texts, ReadResults& results,
                                                   const Parallelism& parallelism, const ReadOptions& options,
                                                   const ReadOptions* first) {
  const std::size_t n = texts.size();
  // Once input K fails, inputs after K need not be read: only a lower index
  // could change the error reported. Inputs before K are always read.
  LowestFailure<MapError> failure;
  for (std::size_t i = 0; i < n; ++i) {
    if (results[i] && !results[i]->ok()) {
      failure.record(i, toMapError(i, results[i]->error()));
      break;
    }
  }

  // The body refers to one record of what it needs, so that it fits in the
  // function object without an allocation of its own.
  struct Job {
    std::vector<InputText>& texts;
    ReadResults& results;
    const ReadOptions& options;
    const ReadOptions& first;
    LowestFailure<MapError>& failure;
  } job{texts, results, options, first != nullptr ? *first : options, failure};
  parallelism.perItem(n)(n, [&job](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end && !job.failure.skips(i); ++i) {
      if (job.results[i]) continue;  // read already
      job.results[i].emplace(readVlqMap(job.texts[i], i == 0 ? job.first : job.options));
      job.texts[i] = InputText();
      if (!job.results[i]->ok()) job.failure.record(i, toMapError(i, job.results[i]->error()));
    }
  });
  if (std::optional<MapError> error = std::move(failure).take()) return std::move(*error);

  std::vector<VlqMap> records;
  records.reserve(n);
  for (auto& result : results) records.push_back(std::move(*result).value());
  return records;
}

}  // namespace vornik
