#pragma once
// Lookups in a map that honour its range segments (range_mappings.h).

#include <cstdint>
#include <optional>
#include <vector>

#include "model/mapping_line.h"
#include "model/source_map.h"

namespace vornik {

// What a position of a map maps to: `mapped` holds the original position (its
// source kNoIndex when there is none) and name; its generated column is that
// of the segment found. `range`: the position lies in a range segment, so the
// positions after it map on with it.
struct RangePiece {
  Segment mapped;
  bool range = false;

  friend bool operator==(const RangePiece&, const RangePiece&) = default;
};

// A map whose lines are all sorted, prepared for lookups that honour its
// range segments; the map must not change while this lives. Only reads, so
// several threads may look up at once.
class RangeLookup {
 public:
  explicit RangeLookup(const SourceMap& map);

  // The piece for (line, column): the segment that findInSortedLine chooses,
  // a range segment's original column moved by the distance from its start
  // (its name only at its start); where no segment of the line starts at or
  // before the column, the range segment that runs into the line from one
  // before (the original line moved by as many lines, the column kept), else
  // the line's first segment as it is; nothing for an empty line or one
  // beyond the map that no range runs into. A position moved beyond 2^32 - 1
  // maps to nothing.
  std::optional<RangePiece> find(std::uint32_t line, std::uint32_t column, SearchHint& hint) const;
  std::optional<RangePiece> find(std::uint32_t line, std::uint32_t column) const {
    SearchHint hint;
    return find(line, column, hint);
  }

  // The range segment that runs into line `line`: the last segment before the
  // line, when it is a range; its store index (kNoIndex: none) and line.
  struct Running {
    std::uint32_t at = kNoIndex;
    std::uint32_t line = 0;
  };
  Running runningInto(std::size_t line) const noexcept {
    return runningInto_[line < runningInto_.size() ? line : runningInto_.size() - 1];
  }

  // The piece of the range segment at store index `at`, on line `from`, for a
  // position on line `line` at `column` that it covers.
  RangePiece carried(std::uint32_t at, std::size_t from, std::uint32_t line, std::uint32_t column) const;

  const SourceMap& map() const noexcept { return map_; }

 private:
  const SourceMap& map_;
  // For each line and one past the last: see runningInto.
  std::vector<Running> runningInto_;
};

}  // namespace vornik
