#pragma once
// Chaining one map through an earlier one.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/for_each_piece.h"
#include "model/model_error.h"
#include "model/source_map.h"

namespace vornik {

// Rewrites every original position of `later` (whose original positions are
// generated positions of `earlier`) into the position that `earlier` gives for
// it, so that `later` leads straight to the sources of `earlier`. The tables of
// `earlier` are added to those of `later`, and a content of `earlier` replaces
// the one `later` holds for the same source; `earlier` only gets its lines
// sorted. A rewritten segment takes its name from `earlier` or has none. A
// position that `earlier` does not map loses its original position. Fails with
// SourceIndexOutOfRange or NameIndexOutOfRange when a segment of `earlier`
// refers beyond its own tables; what was rewritten before stays. The two maps
// must be distinct objects.
ModelStatus chainThrough(SourceMap& later, SourceMap& earlier);

// chainThrough(later, earlier), with the earlier map's lines sorted and the
// later map's segments rewritten through `pieces`, in runs of the store; the
// result, error included, is the same. One piece, or a store that holds
// segments of no line, is chained in one pass.
ModelStatus chainThroughInPieces(SourceMap& later, SourceMap& earlier, const Pieces& pieces);

// chainThrough in its steps, for callers that rewrite segments on several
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
                                   const ChainTranslation& translation);

}  // namespace vornik
