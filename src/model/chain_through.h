#pragma once
// Chaining one map through an earlier one.

#include "base/for_each_piece.h"
#include "model/model_error.h"
#include "model/source_map.h"

namespace vornik {

// How a chain step treats what the later map has and the earlier one lacks.
struct ChainOptions {
  // A rewritten segment keeps its own name where the earlier map's segment
  // has none, instead of losing it.
  bool keepNames = false;
};

// Rewrites every original position of `later` (whose original positions are
// generated positions of `earlier`) into the position that `earlier` gives for
// it, so that `later` leads straight to the sources of `earlier`. The tables of
// `earlier` are added to those of `later`, and a content of `earlier` replaces
// the one `later` holds for the same source; `earlier` only gets its lines
// sorted. A rewritten segment takes its name from `earlier`, else (with
// options.keepNames) keeps its own, else has none. A
// position that `earlier` does not map loses its original position. Fails with
// SourceIndexOutOfRange or NameIndexOutOfRange when a segment of `earlier`
// refers beyond its own tables; what was rewritten before stays. The two maps
// must be distinct objects.
ModelStatus chainThrough(SourceMap& later, SourceMap& earlier, const ChainOptions& options = {});

// chainThrough(later, earlier), with the earlier map's lines sorted and the
// later map's segments rewritten through `pieces`, in runs of the store; the
// result, error included, is the same. One piece, or a store that holds
// segments of no line, is chained in one pass.
ModelStatus chainThroughInPieces(SourceMap& later, SourceMap& earlier, const Pieces& pieces,
                                 const ChainOptions& options = {});

}  // namespace vornik
