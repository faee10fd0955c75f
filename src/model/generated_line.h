#pragma once
// GeneratedLine: the segments that begin on one generated line.

#include <cstdint>
#include <vector>

#include "model/segment.h"

namespace vornik {

struct GeneratedLine {
  std::vector<Segment> segments;  // in append order, or by ascending column once sorted
  std::uint32_t lastColumn = 0;   // generatedColumn of the segment appended last
  bool isSorted = true;           // segments known to be in ascending column order

  // Appends a segment and keeps `isSorted` and `lastColumn` up to date.
  void append(const Segment& segment) {
    if (isSorted && lastColumn > segment.generatedColumn) isSorted = false;
    segments.push_back(segment);
    lastColumn = segment.generatedColumn;
  }

  friend bool operator==(const GeneratedLine&, const GeneratedLine&) = default;
};

}  // namespace vornik
