#pragma once
// dropUnreferenced: a map's tables cut down to what its segments refer to.

#include <cstdint>
#include <vector>

#include "model/source_map.h"

namespace vornik {

// Drops the sources (with their contents) and the names that no segment
// refers to, keeps the others in their order and renumbers the segments'
// indices. Returns, for each former source, its new index or kNoIndex.
std::vector<std::uint32_t> dropUnreferenced(SourceMap& map);

}  // namespace vornik
