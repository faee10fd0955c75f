#pragma once
// GeneratedLine: the segments that begin on one generated line.
//
// A map keeps the segments of all its lines in one contiguous store
// (SourceMap::segmentStore); a line names its run of it. So decoding makes no
// allocation per line, and a map's segments are freed, copied and scanned as
// one block.

#include <cstdint>

namespace vornik {

struct GeneratedLine {
  std::uint32_t first = 0;       // index of the line's first segment in the map's store
  std::uint32_t count = 0;       // number of segments on the line
  std::uint32_t lastColumn = 0;  // generatedColumn of the segment appended last
  bool isSorted = true;          // segments known to be in ascending column order

  bool empty() const noexcept { return count == 0; }
};

}  // namespace vornik
