#pragma once
// Cutting a map's lines into runs of about equal segment counts, for work that
// handles whole lines on several threads.

#include <cstddef>
#include <vector>

#include "model/source_map.h"

namespace vornik {

// Line boundaries that cut `map` into about `pieces` runs of equal segment
// counts: run k covers lines [bounds[k], bounds[k+1]), and none is empty of
// lines. A map without lines gives the one run [0, 0).
inline std::vector<std::size_t> lineRanges(const SourceMap& map, std::size_t pieces) {
  const std::size_t total = map.segmentCount();
  std::vector<std::size_t> bounds{0};
  std::size_t seen = 0;
  for (std::size_t l = 0; l < map.lines.size(); ++l) {
    seen += map.lines[l].count;
    if (seen * pieces >= total * bounds.size() && l + 1 < map.lines.size()) bounds.push_back(l + 1);
  }
  bounds.push_back(map.lines.size());
  return bounds;
}

}  // namespace vornik
