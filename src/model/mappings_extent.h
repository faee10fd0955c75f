#pragma once
// Where the segments of a mappings text end, found by reading it without
// decoding it into a map.

#include <cstdint>
#include <optional>
#include <string_view>

namespace vornik {

// A generated position as a mappings text gives it, 0-based.
struct GeneratedPosition {
  std::int64_t line = 0;
  std::int64_t column = 0;

  friend bool operator==(const GeneratedPosition&, const GeneratedPosition&) = default;
};

// The position of the last segment of `mappings` in (line, column) order,
// every column moved by `columnOffset` as decoding moves it; none for a text
// without segments, or one whose generated columns do not read (decoding
// reports that fault). Only the generated columns are checked.
std::optional<GeneratedPosition> lastSegmentPosition(std::string_view mappings, std::int64_t columnOffset = 0);

}  // namespace vornik
