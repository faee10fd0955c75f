#include "merge/parse_vlq_maps.h"

#include <atomic>
#include <optional>
#include <string>

namespace vornik {
namespace {

// Lowers `lowest` to `index` unless it is lower already.
void lowerTo(std::atomic<std::size_t>& lowest, std::size_t index) {
  std::size_t current = lowest.load(std::memory_order_relaxed);
  while (index < current && !lowest.compare_exchange_weak(current, index, std::memory_order_relaxed)) {
  }
}

}  // namespace

std::string readErrorDetail(std::size_t index, const ReadError& error) {
  return "input map " + std::to_string(index) + ": " + error.message + " at line " +
         std::to_string(error.line) + " column " + std::to_string(error.column);
}

Result<std::vector<VlqMap>, MapError> parseVlqMaps(std::vector<InputText>& texts, ReadResults& results,
                                                   const Parallelism& parallelism) {
  const std::size_t n = texts.size();
  // Once input K fails, inputs after K need not be read: only a lower index
  // could change the error reported. Inputs before K are always read.
  std::atomic<std::size_t> lowestFailure{n};
  for (std::size_t i = 0; i < n; ++i) {
    if (results[i] && !results[i]->ok()) {
      lowestFailure = i;
      break;
    }
  }

  auto readPiece = [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      if (i > lowestFailure.load(std::memory_order_relaxed)) return;
      if (results[i]) continue;  // read already
      results[i].emplace(readVlqMap(texts[i]));
      texts[i] = InputText();
      if (!results[i]->ok()) lowerTo(lowestFailure, i);
    }
  };

  parallelism.perItem(n)(n, readPiece);

  const std::size_t failed = lowestFailure.load();
  if (failed < n) return MapError{MapErrorKind::Internal, readErrorDetail(failed, results[failed]->error())};

  std::vector<VlqMap> records;
  records.reserve(n);
  for (auto& result : results) records.push_back(std::move(*result).value());
  return records;
}

}  // namespace vornik
