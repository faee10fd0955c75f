#pragma once
// The pieces of a large mappings text, decoded on several threads straight
// into the map's store. The text is cut at segment boundaries: after a ";"
// where one is near, else after a ",", so that a long line may be cut too.
// Then, every step but the third on all pieces at once:
//   1. count: each piece counts its segments and its ";", which gives every
//      piece the lines it covers and its slice of the store;
//   2. walk: each piece is read into its slice, with its running values
//      relative to its start, and writes the lines that begin and end within
//      it;
//   3. plan: in order, each piece's value ranges are checked against the
//      values it starts from, and the lines that cross a cut are joined;
//   4. rebase: each piece's segments get the values it starts from added, and
//      their sources and names the map's indices.
// Whatever a piece cannot place exactly as the one-pass decoder would
// (malformed text, a value out of range, a segment on a dropped line or
// beyond the line limit, anything unusual) makes a step return false: the
// text is then decoded in one pass, which reports the first fault.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string_view>
#include <vector>

#include "base/for_each_piece.h"
#include "model/generated_line.h"
#include "model/segment.h"
#include "model/source_map.h"

namespace vornik {

// Decodes `text` in about `work.count` pieces into `map`, which holds no
// lines or segments yet, its indices translated through `sourceIndex` and
// `nameIndex`: the result of the one-pass decoder. False, with the map's
// lines and store in any state, when the one-pass decoder must read the text
// (or it makes a single piece). `alongsideWalk`, if given, runs once: on the
// pool beside the walk, which touches only the map's lines and store, or on
// the calling thread when there is no walk; it may fill the two indices,
// which are read only after it.
bool decodeInPieces(SourceMap& map, std::string_view text, const std::vector<std::uint32_t>& sourceIndex,
                    const std::vector<std::uint32_t>& nameIndex, std::int64_t lineOffset, std::int64_t columnOffset,
                    const Pieces& work, const std::function<void()>& alongsideWalk = {});

// The pieces, as cutIntoPieces makes them and the steps fill them.

// The smallest and largest value a running value takes within a piece.
struct ValueRange {
  std::int64_t min = std::numeric_limits<std::int64_t>::max();
  std::int64_t max = std::numeric_limits<std::int64_t>::min();
  void take(std::int64_t value) noexcept {
    if (value < min) min = value;
    if (value > max) max = value;
  }
  // True when base + every value taken lies in [0, limit).
  bool fitsFrom(std::int64_t base, std::int64_t limit) const noexcept;
};

// The segments of one generated line within one piece: its head (the part
// before the piece's first ";", or all of a piece without one) or its tail
// (the part after its last ";").
struct LinePart {
  std::uint32_t first = 0;  // index in the store of the part's first segment
  std::uint32_t count = 0;
  std::int64_t firstColumn = 0;  // generated columns of the first and the last segment
  std::int64_t lastColumn = 0;
  bool isSorted = true;
};

// The running values of a piece, relative to its start.
struct RunningValues {
  std::int64_t source = 0, originalLine = 0, originalColumn = 0, name = 0;
};

// The ranges those values take, and the head's generated columns.
struct PieceRanges {
  ValueRange sources, originalLines, originalColumns, names, headColumns;
};

struct MappingsPiece {
  std::string_view text;
  bool startsLine = true;  // at the text's start or just after ";"; else just after ","

  // Counted.
  std::size_t segments = 0;    // one per run of bytes between separators
  std::size_t semicolons = 0;  // the lines the piece ends
  std::size_t stored = 0;      // index in the store of its first segment
  std::int64_t line = 0;       // the generated line its head is on (negative: dropped)

  // Walked. Values relative to the piece's start; the head's generated
  // columns relative to the column it starts at, the other lines' absolute.
  bool placeable = true;  // false: left to the one-pass decoder
  RunningValues end;      // the running values at its end
  PieceRanges ranges;
  std::int64_t endColumn = 0;  // the running generated column at its end
  std::int64_t lastLine = -1;  // the last line that holds one of its segments
  LinePart head, tail;
};

// The text cut into about `count` pieces of equal length, each cut just after
// a ";" within an eighth of a piece from where an equal cut would fall, or
// else just after the first separator there.
std::vector<MappingsPiece> cutIntoPieces(std::string_view text, std::size_t count);

}  // namespace vornik
