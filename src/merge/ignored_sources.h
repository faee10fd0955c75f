#pragma once
// IgnoredSources: the sources that the inputs' ignore lists name, carried down
// the chain to the sources they lead to.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "format/map_error.h"
#include "format/vlq_map.h"
#include "model/source_map.h"

namespace vornik {

class IgnoredSources {
 public:
  // Notes the sources that record `input` lists (each section's own list in
  // an index map), by their stored paths. Fails when an entry is not below
  // the number of sources it refers to.
  std::optional<MapError> addListed(std::size_t input, const VlqMap& record);

  bool empty() const noexcept { return paths_.empty(); }

  // Before `later` is chained through `earlier`: the sources of `earlier` that
  // segments of an ignored source of `later` lead to are ignored too.
  void carryThrough(const SourceMap& later, SourceMap& earlier);

  // The indices of `map`'s sources that are ignored, ascending.
  std::vector<std::uint32_t> indicesIn(const SourceMap& map) const;

 private:
  bool ignores(const SourceMap& map, std::uint32_t source) const;

  std::unordered_set<std::string> paths_;
};

}  // namespace vornik
