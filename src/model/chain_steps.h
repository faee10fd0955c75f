#pragma once
// The steps of chainThrough, which chaining in one pass and in pieces share;
// for the files of chaining only.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "model/chain_through.h"
#include "model/model_error.h"
#include "model/range_lookup.h"
#include "model/segment.h"
#include "model/source_map.h"

namespace vornik {

// chainThrough in its steps, which chainThroughInPieces runs on several
// threads:
//  1. prepareChain merges the tables of `earlier` into `later`;
//  2. every line of `earlier` is sorted (sortSegments);
//  3. rewriteChainedSegments rewrites any runs of `later`'s segments, in any
//     order and at once: it only reads `earlier`, and a segment is rewritten
//     on its own, whatever line it is on.
// Together they give what chainThrough gives. An earlier map with range
// segments is looked up through its RangeLookup (prepareRanges, once its
// lines are sorted); a later map with range segments is chained by
// chainRangesThrough instead, on one thread.
struct ChainTranslation {
  std::vector<std::uint32_t> sources;  // source i of `earlier` -> its index in `later`
  std::vector<std::uint32_t> names;    // name i of `earlier` -> its index in `later`
  std::optional<RangeLookup> ranges;   // for an earlier map with range segments
};
ModelStatus prepareChain(SourceMap& later, const SourceMap& earlier, ChainTranslation& translation);
// Makes the lookup of `earlier`, whose lines are sorted, when it has ranges.
void prepareRanges(const SourceMap& earlier, ChainTranslation& translation);
ModelStatus rewriteChainedSegments(std::span<Segment> segments, const SourceMap& earlier,
                                   const ChainTranslation& translation, const ChainOptions& options);

// The segments of `later`, whose lines it sorts, chained through the map of
// `translation.ranges` (prepared), a range segment's positions too: where
// the earlier map starts another segment, or a line that no range runs into,
// inside the positions that a range segment covers, the result gets a segment
// of its own there. So every position of the result maps where the earlier
// map's range-aware lookup of the later map's maps it. Fails with
// ValueTooLarge when that takes more new segments than a bound of the maps'
// sizes (hostile maps whose ranges all cover one long stretch of the other).
ModelStatus chainRangesThrough(SourceMap& later, const ChainTranslation& translation, const ChainOptions& options);

}  // namespace vornik
