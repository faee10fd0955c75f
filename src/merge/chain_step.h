#pragma once
// chainThroughInPieces: chainThrough for large maps, in pieces.

#include "base/for_each_piece.h"
#include "model/model_error.h"
#include "model/source_map.h"

namespace vornik {

// chainThrough(later, earlier), with the earlier map's lines sorted and the
// later map's segments rewritten through `pieces`, in runs of the store; the
// result, error included, is the same. One piece, or a store that holds
// segments of no line, is chained in one pass.
ModelStatus chainThroughInPieces(SourceMap& later, SourceMap& earlier, const Pieces& pieces);

}  // namespace vornik
