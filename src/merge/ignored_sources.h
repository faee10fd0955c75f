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
  // The same for the map loaded for the source `source`.
  std::optional<MapError> addListed(const std::string& source, const VlqMap& record);

  bool empty() const noexcept { return paths_.empty(); }
  // The listed paths are taken in their kept form (keptSourcePath), as the
  // maps of a merge with keepPaths store them.
  void setKeptPaths(bool kept) noexcept { keptPaths_ = kept; }

  // Before `later` is chained through `earlier`: the sources of `earlier` that
  // segments of an ignored source of `later` lead to are ignored too.
  void carryThrough(const SourceMap& later, SourceMap& earlier);
  // Before source `source` of `map` is chained through `sourceMap` (every
  // line sorted): the same for the segments of that source.
  void carryThroughSource(const SourceMap& map, std::uint32_t source, const SourceMap& sourceMap);

  // The indices of `map`'s sources that are ignored, ascending.
  std::vector<std::uint32_t> indicesIn(const SourceMap& map) const;

 private:
  bool ignores(const SourceMap& map, std::uint32_t source) const;
  // Adds the record's listed paths; else the reason an entry is refused.
  std::optional<std::string> add(const VlqMap& record);
  // Adds the paths of the sources of `earlier` that `reached` marks.
  void addReached(const SourceMap& earlier, const std::vector<bool>& reached);

  std::unordered_set<std::string> paths_;
  bool keptPaths_ = false;
};

}  // namespace vornik
