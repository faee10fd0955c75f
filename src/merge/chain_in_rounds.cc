#include "merge/chain_in_rounds.h"

#include <cstddef>
#include <utility>

#include "merge/chain_maps.h"
#include "merge/chain_step.h"
#include "merge/decode_vlq_maps.h"
#include "merge/lowest_failure.h"
#include "model/source_path.h"

namespace vornik {
namespace {

// Maps that hold only the sources and contents of `maps`.
std::vector<std::optional<SourceMap>> contentsOf(const std::vector<std::optional<SourceMap>>& maps) {
  std::vector<std::optional<SourceMap>> contents(maps.size());
  for (std::size_t i = 0; i < maps.size(); ++i) {
    contents[i].emplace();
    contents[i]->sources = maps[i]->sources;
    contents[i]->sourcesContent = maps[i]->sourcesContent;
  }
  return contents;
}

// One round: chains each map at an even position of `round` through the one
// after it, and keeps the results.
ModelStatus chainPairs(std::vector<std::optional<SourceMap>>& maps, std::vector<std::size_t>& round,
                       const Parallelism& parallelism) {
  const std::size_t pairs = round.size() / 2;
  LowestFailure<ModelError> failure;
  parallelism.perItem(pairs)(pairs, [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end && !failure.skips(k); ++k) {
      if (ModelStatus failed = chainStep(*maps[round[2 * k]], *maps[round[2 * k + 1]], parallelism)) {
        failure.record(k, std::move(*failed));
      }
    }
  });
  if (std::optional<ModelError> failed = std::move(failure).take()) return failed;
  std::vector<std::size_t> next;
  for (std::size_t k = 0; k < round.size(); k += 2) {
    next.push_back(round[k]);
    if (k + 1 < round.size()) maps[round[k + 1]].reset();
  }
  round = std::move(next);
  return {};
}

}  // namespace

bool roundsGiveTheSameMap(const std::vector<std::optional<SourceMap>>& maps) {
  for (const std::optional<SourceMap>& map : maps) {
    if (!map->projectRoot.empty()) return false;
    for (const Text& path : map->sources.entries()) {
      if (!isStoredSourcePath(path.view(), map->projectRoot)) return false;
    }
  }
  return true;
}

// For lines, segments and tables chaining is associative: a result keeps the
// later map's lines, each of its positions resolves through the same segments
// of the maps further down however the steps are grouped, its name comes from
// the last map's segment, and its tables gather their entries in the same
// first-seen order, given settled paths. Contents are not: where a step pads
// them with empty entries depends on the grouping. So the contents are then
// chained one step after another on maps that hold only the sources and
// contents of the inputs, which is cheap.
Result<SourceMap, MapError> chainInRounds(std::vector<std::optional<SourceMap>>& maps,
                                          const Parallelism& parallelism) {
  std::vector<std::optional<SourceMap>> contents = contentsOf(maps);
  std::vector<std::size_t> round(maps.size());
  for (std::size_t i = 0; i < round.size(); ++i) round[i] = i;
  while (round.size() > 1) {
    if (ModelStatus failed = chainPairs(maps, round, parallelism)) {
      maps.clear();
      return toMapError(*failed);
    }
  }
  SourceMap result = std::move(*maps[0]);
  maps.clear();
  Result<SourceMap, MapError> chainedContents = chainMaps(contents, Parallelism());
  if (!chainedContents) return std::move(chainedContents).error();
  result.sourcesContent = std::move(chainedContents.value().sourcesContent);
  return result;
}

}  // namespace vornik
