/*
 * Answers lookups from a table built once: the constructor walks the lines in order and notes, for
 * each line's start, the range segment still open there. find first searches the line itself and
 * turns to that table only when no segment there starts at or before the column. Both ways, a
 * range segment goes through carried, which shifts its original position.
 */
#include "model/range_lookup.h"

#include <limits>

namespace vornik {
namespace {

constexpr std::uint64_t kMaxPosition = std::numeric_limits<std::uint32_t>::max();

}  // namespace

RangeLookup::RangeLookup(const SourceMap& map) : map_(map), runningInto_(map.lines.size() + 1) {
  Running last;  // the last segment of the lines so far, if a range
  for (std::size_t l = 0; l < map.lines.size(); ++l) {
    runningInto_[l] = last;
    const GeneratedLine& run = map.lines[l];
    if (run.count != 0) {
      const std::uint32_t at = run.first + run.count - 1;
      last = map.isRange(at) ? Running{at, static_cast<std::uint32_t>(l)} : Running{};
    }
  }
  runningInto_[map.lines.size()] = last;
}

RangePiece RangeLookup::carried(std::uint32_t at, std::size_t from, std::uint32_t line, std::uint32_t column) const {
  const Segment& range = map_.segmentStore[at];
  RangePiece piece{range, true};
  std::uint64_t originalLine = range.originalLine;
  std::uint64_t originalColumn = range.originalColumn;
  // On its own line the column must not be below the range's start, or the unsigned difference
  // wraps. Start 10 mapped to original column 4 gives 7 for column 13.
  if (line == from) {
    originalColumn += column - range.generatedColumn;
  } else {
    originalLine += line - from;
    originalColumn = column;
  }
  if (line != from || column != range.generatedColumn) piece.mapped.name = kNoIndex;
  if (originalLine > kMaxPosition || originalColumn > kMaxPosition) {
    piece.mapped.clearOriginal();
    piece.range = false;
    return piece;
  }
  piece.mapped.originalLine = static_cast<std::uint32_t>(originalLine);
  piece.mapped.originalColumn = static_cast<std::uint32_t>(originalColumn);
  return piece;
}

std::optional<RangePiece> RangeLookup::find(std::uint32_t line, std::uint32_t column, SearchHint& hint) const {
  const bool hasLine = line < map_.lines.size() && !map_.lines[line].empty();
  if (hasLine) {
    const GeneratedLine& run = map_.lines[line];
    const std::optional<Segment> found = findInSortedLine(map_, line, column, hint);
    // Relies on the search leaving the found segment's index within the line in the hint.
    const std::uint32_t at = run.first + static_cast<std::uint32_t>(hint.index);
    if (found->generatedColumn <= column) {
      if (map_.isRange(at)) return carried(at, line, line, column);
      return RangePiece{*found, false};
    }
  }
  // Before the line's first segment, or on a line without any.
  if (const Running into = runningInto(line); into.at != kNoIndex) return carried(into.at, into.line, line, column);
  if (!hasLine) return std::nullopt;
  return RangePiece{map_.segments(line)[0], false};
}

}  // namespace vornik
