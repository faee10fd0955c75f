#pragma once
// HeldMap: the record that a JavaScript SourceMap object holds, the merge's
// result as it came.

#include "merge/map_chain.h"

namespace vornik::addon {

using HeldMap = MergedMap;

}  // namespace vornik::addon
