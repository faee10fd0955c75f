#include "model/chain_through.h"

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "base/lowest_failure.h"
#include "model/chain_steps.h"
#include "model/line_ranges.h"
#include "model/mapping_line.h"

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

// Sorts every line of `earlier` in `pieces`. Most maps come with every line in
// order; then there is nothing to sort.
void sortLines(SourceMap& earlier, const Pieces& pieces) {
  const bool sorted =
      std::all_of(earlier.lines.begin(), earlier.lines.end(), [](const GeneratedLine& line) { return line.isSorted; });
  if (sorted) return;
  const std::vector<std::size_t> ranges = lineRanges(earlier, pieces.count);
  pieces.forEach(ranges.size() - 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t l = ranges[begin]; l < ranges[end]; ++l) sortSegments(earlier, l);
  });
}

// Rewrites `later`'s store in runs of equal length, cut anywhere, so that a
// long line is rewritten on several threads too. The error is that of the
// earliest run, as a single pass would meet it first.
ModelStatus rewriteStore(SourceMap& later, const SourceMap& earlier, const ChainTranslation& translation,
                         const Pieces& pieces, const ChainOptions& options) {
  const std::span<Segment> store(later.segmentStore);
  const std::size_t runs = std::min(pieces.count, store.size());
  LowestFailure<ModelError> failure;
  pieces.forEach(runs, [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end && !failure.skips(k); ++k) {
      const std::size_t first = store.size() * k / runs;
      const std::size_t last = store.size() * (k + 1) / runs;
      if (ModelStatus status =
              rewriteChainedSegments(store.subspan(first, last - first), earlier, translation, options);
          !status) {
        failure.record(k, std::move(status).error());
      }
    }
  });
  if (std::optional<ModelError> failed = std::move(failure).take()) return std::move(*failed);
  return {};
}

}  // namespace

ModelStatus chainThroughInPieces(SourceMap& later, SourceMap& earlier, const Pieces& pieces,
                                 const ChainOptions& options) {
  // A store whose runs were moved (a second decoding into the same map) holds
  // segments of no line; such a map is chained in one pass.
  // A later map's range segments may take segments more; they are chained
  // on one thread.
  if (pieces.count < 2 || !linesTileTheStore(later) || later.hasRanges()) return chainThrough(later, earlier, options);
  ChainTranslation translation;
  if (ModelStatus status = prepareChain(later, earlier, translation); !status) return status;
  sortLines(earlier, pieces);
  prepareRanges(earlier, translation);
  return rewriteStore(later, earlier, translation, pieces, options);
}

}  // namespace vornik
