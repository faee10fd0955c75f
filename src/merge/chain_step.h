#pragma once
// chainStep: one step of a chain, chainThrough, on the pool for large maps.

#include "base/parallelism.h"
#include "model/model_error.h"
#include "model/source_map.h"

namespace vornik {

// chainThrough(later, earlier). When `parallelism` sends a step of this size
// to the pool, the earlier map's lines are sorted and the later map's
// segments rewritten there, in runs of the store; the result, error included,
// is the same.
ModelStatus chainStep(SourceMap& later, SourceMap& earlier, const Parallelism& parallelism);

}  // namespace vornik
