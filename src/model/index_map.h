#pragma once
// appendSection: one section of an index map added to the map it flattens to.

#include <cstdint>
#include <optional>

#include "model/model_error.h"
#include "model/source_map.h"

namespace vornik {

// Where a section's generated code starts: 0-based line and column.
struct SectionStart {
  std::uint32_t line = 0;
  std::uint32_t column = 0;
};

// Adds `section`, a map decoded on its own, to `flat`: its tables enter
// flat's (a content replaces one flat holds for the same source), and its
// segments move to start at `start`, those of its first line by the column
// too, as an index map places a section; a range segment stays one.
// Segments at or after `end`, where the next section starts, are dropped: the
// next section covers them. Fails with ValueTooLarge, adding nothing more,
// when a segment would land beyond the limits of a map (kMaxGeneratedLines, a
// 32-bit column).
ModelStatus appendSection(SourceMap& flat, const SourceMap& section, SectionStart start,
                          std::optional<SectionStart> end);

}  // namespace vornik
