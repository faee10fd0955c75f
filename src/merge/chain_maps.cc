#include "merge/chain_maps.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <span>

#include "merge/decode_vlq_maps.h"
#include "model/chain_through.h"
#include "model/line_ranges.h"
#include "model/mapping_line.h"
#include "model/source_path.h"

namespace vornik {
namespace {

// True when the lines' runs lie one after another in the store and fill it,
// as decoding leaves them: then the store holds exactly the lines' segments,
// in line order.
bool linesTileTheStore(const SourceMap& map) {
  std::size_t next = 0;
  for (const GeneratedLine& line : map.lines) {
    if (line.count == 0) continue;
    if (line.first != next) return false;
    next += line.count;
  }
  return next == map.segmentStore.size();
}

// One chaining step with the lines sorted and rewritten in pieces.
ModelStatus chainInPieces(SourceMap& later, SourceMap& earlier, const Pieces& work) {
  ChainTranslation translation;
  if (ModelStatus failed = prepareChain(later, earlier, translation)) return failed;
  const std::size_t pieces = work.count;

  // Most maps come with every line in order; then there is nothing to sort.
  const bool sorted = std::all_of(earlier.lines.begin(), earlier.lines.end(),
                                  [](const GeneratedLine& line) { return line.isSorted; });
  if (!sorted) {
    const std::vector<std::size_t> sortRanges = lineRanges(earlier, pieces);
    work.forEach(sortRanges.size() - 1, [&](std::size_t begin, std::size_t end) {
      for (std::size_t l = sortRanges[begin]; l < sortRanges[end]; ++l) sortSegments(earlier, l);
    });
  }

  std::vector<ModelStatus> results;
  if (linesTileTheStore(later)) {
    // Runs of equal length, cut anywhere: a long line is rewritten on several
    // threads too.
    const std::span<Segment> store(later.segmentStore);
    results.resize(std::min(pieces, store.size()));
    work.forEach(results.size(), [&](std::size_t begin, std::size_t end) {
      for (std::size_t k = begin; k < end; ++k) {
        const std::size_t first = store.size() * k / results.size();
        const std::size_t last = store.size() * (k + 1) / results.size();
        results[k] = rewriteChainedSegments(store.subspan(first, last - first), earlier, translation);
      }
    });
  } else {
    const std::vector<std::size_t> ranges = lineRanges(later, pieces);
    results.resize(ranges.size() - 1);
    work.forEach(results.size(), [&](std::size_t begin, std::size_t end) {
      for (std::size_t k = begin; k < end; ++k) {
        results[k] = rewriteChainedLines(later, earlier, translation, ranges[k], ranges[k + 1]);
      }
    });
  }
  // The error of the earliest range, as a single pass would meet it first.
  for (ModelStatus& result : results) {
    if (result) return std::move(result);
  }
  return {};
}

ModelStatus chainStep(SourceMap& later, SourceMap& earlier, const Parallelism& parallelism) {
  const Pieces pieces = parallelism.chainStep(later.segmentCount() + earlier.segmentCount());
  if (pieces.count < 2) return chainThrough(later, earlier);
  return chainInPieces(later, earlier, pieces);
}

// True when interning a map's stored source paths again gives them back as
// they are, in maps with an empty project root. Then it makes no difference
// how often a path is interned on its way to the result. (A stored path that
// still starts with "file://" would lose it once more.)
bool pathsAreSettled(const std::vector<std::optional<SourceMap>>& maps) {
  for (const std::optional<SourceMap>& map : maps) {
    if (!map->projectRoot.empty()) return false;
    for (const Text& path : map->sources.entries()) {
      if (!isStoredSourcePath(path.view(), map->projectRoot)) return false;
    }
  }
  return true;
}

// Chains neighbours in rounds: 0 through 1, 2 through 3, ... at once, then
// the results the same way, until one map is left. For lines, segments and
// tables chaining is associative: a result keeps the later map's lines, each
// of its positions resolves through the same segments of the maps further
// down however the steps are grouped, its name comes from the last map's
// segment, and its tables gather their entries in the same first-seen order,
// given settled paths. Contents are not: where a step pads them with empty
// entries depends on the grouping. So the contents are chained again one
// step after another on maps that hold only the sources and contents of the
// inputs, which is cheap. The result is the map that chaining one step after
// another gives, in about log2(n) rounds instead of n-1 steps.
Result<SourceMap, MapError> chainInRounds(std::vector<std::optional<SourceMap>>& maps,
                                          const Parallelism& parallelism) {
  // The contents, chained one step after another on the side while the
  // rounds run.
  std::vector<std::optional<SourceMap>> contents(maps.size());
  for (std::size_t i = 0; i < maps.size(); ++i) {
    contents[i].emplace();
    contents[i]->sources = maps[i]->sources;
    contents[i]->sourcesContent = maps[i]->sourcesContent;
  }
  std::optional<Result<SourceMap, MapError>> chainedContents;
  std::exception_ptr contentsFailure;  // bad_alloc, passed on to the caller
  const auto chainContents = [&] {
    try {
      chainedContents.emplace(chainMaps(contents, Parallelism()));
    } catch (...) {
      contentsFailure = std::current_exception();
    }
  };
  PoolTasks side(*parallelism.pool());  // waited for on every way out; the task itself never throws
  side.start(chainContents);

  std::vector<std::size_t> round(maps.size());
  for (std::size_t i = 0; i < round.size(); ++i) round[i] = i;
  while (round.size() > 1) {
    std::vector<ModelStatus> results(round.size() / 2);
    parallelism.perItem(results.size())(results.size(), [&](std::size_t begin, std::size_t end) {
      for (std::size_t k = begin; k < end; ++k) {
        results[k] = chainStep(*maps[round[2 * k]], *maps[round[2 * k + 1]], parallelism);
      }
    });
    for (ModelStatus& result : results) {
      if (result) {
        maps.clear();
        return toMapError(*result);
      }
    }
    std::vector<std::size_t> next;
    for (std::size_t k = 0; k < round.size(); k += 2) {
      next.push_back(round[k]);
      if (k + 1 < round.size()) maps[round[k + 1]].reset();
    }
    round = std::move(next);
  }
  SourceMap result = std::move(*maps[0]);
  maps.clear();
  side.wait();
  if (contentsFailure) std::rethrow_exception(contentsFailure);
  if (!*chainedContents) return std::move(*chainedContents).error();
  result.sourcesContent = std::move(chainedContents->value().sourcesContent);
  return result;
}

}  // namespace

Result<SourceMap, MapError> chainMaps(std::vector<std::optional<SourceMap>>& maps,
                                      const Parallelism& parallelism) {
  if (maps.empty()) return MapError{MapErrorKind::Internal, "no source maps to merge"};
  if (parallelism.chainsInRounds(maps.size()) && pathsAreSettled(maps)) return chainInRounds(maps, parallelism);
  SourceMap current = std::move(*maps.back());
  maps.back().reset();
  for (std::size_t i = maps.size() - 1; i-- > 0;) {
    if (ModelStatus status = chainStep(*maps[i], current, parallelism)) {
      maps.clear();
      return toMapError(*status);
    }
    current = std::move(*maps[i]);  // releases the previous current map
    maps[i].reset();
  }
  return current;
}

}  // namespace vornik
