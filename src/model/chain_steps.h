#pragma once
// The steps of chainThrough, which chaining in one pass and in pieces share;
// for the files of chaining only.

#include <cstdint>
#include <span>
#include <vector>

#include "model/chain_through.h"
#include "model/model_error.h"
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
// Together they give what chainThrough gives.
struct ChainTranslation {
  std::vector<std::uint32_t> sources;  // source i of `earlier` -> its index in `later`
  std::vector<std::uint32_t> names;    // name i of `earlier` -> its index in `later`
};
ModelStatus prepareChain(SourceMap& later, const SourceMap& earlier, ChainTranslation& translation);
ModelStatus rewriteChainedSegments(std::span<Segment> segments, const SourceMap& earlier,
                                   const ChainTranslation& translation, const ChainOptions& options);

}  // namespace vornik
