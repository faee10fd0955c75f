#pragma once
// HeldMap: the record that a JavaScript SourceMap object holds.

#include <cstddef>

#include "model/source_map.h"

namespace vornik::addon {

struct HeldMap {
  SourceMap map;

  // An independent copy of the map.
  HeldMap deepCopy() const { return HeldMap{map.deepCopy()}; }
  // Native memory held: the map's.
  std::size_t memoryBytes() const noexcept { return map.memoryBytes(); }
};

}  // namespace vornik::addon
