#pragma once
// IgnoredSources: the sources that the inputs' ignore lists name, carried down
// the chain to the sources they lead to.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "format/vlq_map.h"
#include "merge/merge_options.h"
#include "model/source_map.h"

namespace vornik {

class IgnoredSources {
 public:
  // Notes the sources that record `input` lists (each section's own list in
  // an index map), by their stored paths. An entry that is not below the
  // number of sources it refers to is dropped; when there are such entries,
  // gives the StaleIgnoreList warning that tells of them.
  std::optional<MergeWarning> addListed(std::size_t input, const VlqMap& record);
  // The same for the map loaded for the source `source`.
  std::optional<MergeWarning> addListed(const std::string& source, const VlqMap& record);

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
  // Adds the record's listed paths; counts into `stale` (a StaleIgnoreList
  // warning) the entries dropped.
  void add(const VlqMap& record, MergeWarning& stale);
  // Adds the paths of the sources of `earlier` that `reached` marks.
  void addReached(const SourceMap& earlier, const std::vector<bool>& reached);

  std::unordered_set<std::string> paths_;
  bool keptPaths_ = false;
};

}  // namespace vornik
