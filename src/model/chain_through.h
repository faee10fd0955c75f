#pragma once
// Chaining one map through an earlier one.

#include "model/model_error.h"
#include "model/source_map.h"

namespace vornik {

// Rewrites every original position of `later` (whose original positions are
// generated positions of `earlier`) into the position that `earlier` gives for
// it, so that `later` leads straight to the sources of `earlier`. The tables of
// `earlier` are added to those of `later`; `earlier` only gets its lines sorted.
ModelStatus chainThrough(SourceMap& later, SourceMap& earlier);

}  // namespace vornik
