#include "merge/chain_maps.h"

#include "merge/decode_vlq_maps.h"
#include "model/chain_through.h"
#include "model/mapping_line.h"

namespace vornik {
namespace {

// Line boundaries that cut `map` into about `pieces` runs of equal segment
// counts: piece k covers lines [bounds[k], bounds[k+1]).
std::vector<std::size_t> lineRanges(const SourceMap& map, std::size_t pieces) {
  const std::size_t total = map.segmentCount();
  std::vector<std::size_t> bounds{0};
  std::size_t seen = 0;
  for (std::size_t l = 0; l < map.lines.size(); ++l) {
    seen += map.lines[l].count;
    if (seen * pieces >= total * bounds.size() && l + 1 < map.lines.size()) bounds.push_back(l + 1);
  }
  bounds.push_back(map.lines.size());
  return bounds;
}

// One chaining step with the lines sorted and rewritten on the pool.
ModelStatus chainOnPool(SourceMap& later, SourceMap& earlier, WorkPool& pool) {
  ChainTranslation translation;
  if (ModelStatus failed = prepareChain(later, earlier, translation)) return failed;
  const std::size_t pieces = 4 * static_cast<std::size_t>(pool.threadCount());

  const std::vector<std::size_t> sortRanges = lineRanges(earlier, pieces);
  pool.forEachPiece(sortRanges.size() - 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t l = sortRanges[begin]; l < sortRanges[end]; ++l) sortSegments(earlier, l);
  });

  const std::vector<std::size_t> ranges = lineRanges(later, pieces);
  std::vector<ModelStatus> results(ranges.size() - 1);
  pool.forEachPiece(results.size(), [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) {
      results[k] = rewriteChainedLines(later, earlier, translation, ranges[k], ranges[k + 1]);
    }
  });
  // The error of the earliest range, as a single pass would meet it first.
  for (ModelStatus& result : results) {
    if (result) return std::move(result);
  }
  return {};
}

ModelStatus chainStep(SourceMap& later, SourceMap& earlier, WorkPool* pool) {
  if (pool != nullptr && pool->threadCount() > 1 &&
      later.segmentCount() + earlier.segmentCount() >= kParallelChainSegments) {
    return chainOnPool(later, earlier, *pool);
  }
  return chainThrough(later, earlier);
}

}  // namespace

Result<SourceMap, MapError> chainMaps(std::vector<std::optional<SourceMap>>& maps, WorkPool* pool) {
  if (maps.empty()) return MapError{MapErrorKind::Internal, "no source maps to merge"};
  SourceMap current = std::move(*maps.back());
  maps.back().reset();
  for (std::size_t i = maps.size() - 1; i-- > 0;) {
    if (ModelStatus status = chainStep(*maps[i], current, pool)) {
      maps.clear();
      return toMapError(*status);
    }
    current = std::move(*maps[i]);  // releases the previous current map
    maps[i].reset();
  }
  return current;
}

}  // namespace vornik
