#pragma once
// HeldMap: the record that a JavaScript SourceMap object holds.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/source_map.h"

namespace vornik::addon {

struct HeldMap {
  SourceMap map;
  // What the merge was asked to write beside the map: its `file`, the
  // indices of the sources to ignore, its `debugId`, and whether null
  // sources and contents are written as null.
  std::optional<Text> file = {};
  std::vector<std::uint32_t> ignoreList = {};
  std::optional<Text> debugId = {};
  bool nullContents = false;

  // An independent copy of the map.
  HeldMap deepCopy() const { return HeldMap{map.deepCopy(), file, ignoreList, debugId, nullContents}; }
  // Native memory held: the map's and what the extras hold.
  std::size_t memoryBytes() const noexcept {
    return map.memoryBytes() + (file ? file->size() : 0) + ignoreList.capacity() * sizeof(std::uint32_t) +
           (debugId ? debugId->size() : 0);
  }
};

}  // namespace vornik::addon
