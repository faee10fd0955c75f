#pragma once
// The pieces of a large mappings text for decoding on several threads: the
// text is cut after ";", each piece is read on its own with its running
// values relative to its start, the pieces are checked in order against the
// values they start from, and each is placed into the map on its own.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "model/source_map.h"

namespace vornik {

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

// A segment read within a piece: its column is absolute (a piece starts a
// line), its other values are relative to the piece's start. Relative values
// are kept in 32 bits, which keeps the pieces of a large text small; a piece
// whose values go beyond that (no real text does) is left to the one-pass
// decoder.
struct PieceSegment {
  std::uint32_t column = 0;
  std::uint32_t fields = 1;
  std::int32_t source = 0, originalLine = 0, originalColumn = 0, name = 0;
};

struct PieceLine {
  std::uint32_t count = 0;
  std::uint32_t lastColumn = 0;
  bool isSorted = true;
};

struct MappingsPiece {
  bool readable = true;  // false: malformed, or a value out of range
  std::vector<PieceSegment> segments;
  std::vector<PieceLine> lines{PieceLine{}};  // one per line the piece touches
  std::int64_t source = 0, originalLine = 0, originalColumn = 0, name = 0;  // running, relative
  ValueRange sources, originalLines, originalColumns, names;
};

// Where a piece starts: its absolute running values, first line and first
// position in the segment store.
struct PieceStart {
  std::int64_t source = 0, originalLine = 0, originalColumn = 0, name = 0;
  std::int64_t line = 0;
  std::size_t stored = 0;
};

// The text cut just after ";" into about `count` pieces of equal length.
std::vector<std::string_view> cutAfterSemicolons(std::string_view text, std::size_t count);

// Reads one piece, whose generated columns start at `columnOffset` on each line.
void readPiece(std::string_view text, std::int64_t columnOffset, MappingsPiece& piece);

// Checks the pieces in order and works out where each starts, the last line
// that holds a segment (-1: none) and the number of segments stored; false
// when some piece cannot be placed without the one-pass decoder's exact
// checks.
bool planPieces(const std::vector<MappingsPiece>& pieces, std::size_t sourceCount, std::size_t nameCount,
                std::int64_t lineOffset, std::vector<PieceStart>& starts, std::int64_t& lastLine,
                std::size_t& stored);

// Writes one piece's segments and lines into the map, whose lines and store
// have the room that planPieces worked out.
void placePiece(SourceMap& map, const MappingsPiece& piece, const PieceStart& start,
                const std::vector<std::uint32_t>& sourceIndex, const std::vector<std::uint32_t>& nameIndex);

}  // namespace vornik
