#include "model/mappings_pieces.h"

#include "model/decode_mappings.h"
#include "model/mappings_walk.h"

namespace vornik {
namespace {

using mappings_walk::Field;
using mappings_walk::kMaxSegments;
using mappings_walk::kMaxValue;

VORNIK_INLINE bool fitsRelative(std::int64_t value) noexcept {
  return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
}

// The sink of the walk that records a piece: its values relative to the
// piece's start and the range each takes. Any fault only marks the piece
// unreadable: the one-pass decoder reports it.
struct PieceSink {
  MappingsPiece& piece;

  VORNIK_INLINE void nextLine() { piece.lines.emplace_back(); }

  VORNIK_INLINE bool add(Field field, std::int64_t delta, ModelErrorKind& /*error*/) noexcept {
    std::int64_t* running = &piece.source;
    ValueRange* range = &piece.sources;
    switch (field) {
      case Field::Source: break;
      case Field::OriginalLine: running = &piece.originalLine; range = &piece.originalLines; break;
      case Field::OriginalColumn: running = &piece.originalColumn; range = &piece.originalColumns; break;
      case Field::Name: running = &piece.name; range = &piece.names; break;
    }
    if (__builtin_add_overflow(*running, delta, running) || !fitsRelative(*running)) return false;
    range->take(*running);
    return true;
  }

  // The tables are checked against the ranges once the pieces are planned.
  VORNIK_INLINE bool checkSource(ModelErrorKind& /*error*/) const noexcept { return true; }
  VORNIK_INLINE bool checkName(ModelErrorKind& /*error*/) const noexcept { return true; }

  VORNIK_INLINE bool segment(std::uint32_t column, std::uint32_t fields) {
    PieceSegment segment;
    segment.column = column;
    segment.fields = fields;
    if (fields >= 4) {
      segment.source = static_cast<std::int32_t>(piece.source);
      segment.originalLine = static_cast<std::int32_t>(piece.originalLine);
      segment.originalColumn = static_cast<std::int32_t>(piece.originalColumn);
      if (fields == 5) segment.name = static_cast<std::int32_t>(piece.name);
    }
    piece.segments.push_back(segment);
    PieceLine& line = piece.lines.back();
    if (line.isSorted && line.lastColumn > column) line.isSorted = false;
    line.lastColumn = column;
    ++line.count;
    return true;
  }

  VORNIK_INLINE bool fault(ModelErrorKind /*error*/) noexcept {
    piece.readable = false;
    return false;
  }
};

}  // namespace

bool ValueRange::fitsFrom(std::int64_t base, std::int64_t limit) const noexcept {
  if (min > max) return true;  // nothing taken
  std::int64_t low = 0, high = 0;
  if (__builtin_add_overflow(base, min, &low) || __builtin_add_overflow(base, max, &high)) return false;
  return low >= 0 && high < limit;
}

void readPiece(std::string_view text, std::int64_t columnOffset, MappingsPiece& piece) {
  piece.segments.reserve(text.size() / 5 + 1);
  PieceSink sink{piece};
  mappings_walk::walkMappings(text, columnOffset, sink);
}

std::vector<std::string_view> cutAfterSemicolons(std::string_view text, std::size_t count) {
  std::vector<std::string_view> pieces;
  std::size_t begin = 0;
  for (std::size_t k = 1; k < count; ++k) {
    const std::size_t target = text.size() / count * k;
    if (target < begin) continue;
    const std::size_t semicolon = text.find(';', target);
    if (semicolon == std::string_view::npos) break;
    pieces.push_back(text.substr(begin, semicolon + 1 - begin));
    begin = semicolon + 1;
  }
  pieces.push_back(text.substr(begin));
  return pieces;
}

bool planPieces(const std::vector<MappingsPiece>& pieces, std::size_t sourceCount, std::size_t nameCount,
                std::int64_t lineOffset, std::vector<PieceStart>& starts, std::int64_t& lastLine,
                std::size_t& stored) {
  PieceStart at;
  at.line = lineOffset;
  lastLine = -1;
  const auto sources = static_cast<std::int64_t>(sourceCount);
  const auto names = static_cast<std::int64_t>(nameCount);
  for (const MappingsPiece& piece : pieces) {
    if (!piece.readable || !piece.sources.fitsFrom(at.source, sources) ||
        !piece.originalLines.fitsFrom(at.originalLine, kMaxValue + 1) ||
        !piece.originalColumns.fitsFrom(at.originalColumn, kMaxValue + 1) ||
        !piece.names.fitsFrom(at.name, names)) {
      return false;
    }
    starts.push_back(at);
    for (std::size_t i = 0; i < piece.lines.size(); ++i) {
      if (piece.lines[i].count == 0) continue;
      std::int64_t line = 0;
      if (__builtin_add_overflow(at.line, static_cast<std::int64_t>(i), &line) || line >= kMaxGeneratedLines) {
        return false;
      }
      if (line < 0) continue;  // dropped, as by the one-pass decoder
      at.stored += piece.lines[i].count;
      lastLine = line;
    }
    if (at.stored >= kMaxSegments) return false;
    // The ranges checked above keep these sums within 32 bits.
    at.source += piece.source;
    at.originalLine += piece.originalLine;
    at.originalColumn += piece.originalColumn;
    at.name += piece.name;
    if (__builtin_add_overflow(at.line, static_cast<std::int64_t>(piece.lines.size() - 1), &at.line)) {
      return false;
    }
  }
  stored = at.stored;
  return true;
}

void placePiece(SourceMap& map, const MappingsPiece& piece, const PieceStart& start,
                const std::vector<std::uint32_t>& sourceIndex, const std::vector<std::uint32_t>& nameIndex) {
  std::size_t read = 0;
  std::size_t stored = start.stored;
  for (std::size_t i = 0; i < piece.lines.size(); ++i) {
    const PieceLine& pieceLine = piece.lines[i];
    const std::int64_t line = start.line + static_cast<std::int64_t>(i);
    if (pieceLine.count == 0) continue;
    if (line < 0) {
      read += pieceLine.count;
      continue;
    }
    GeneratedLine& target = map.lines[static_cast<std::size_t>(line)];
    target.first = static_cast<std::uint32_t>(stored);
    target.count = pieceLine.count;
    target.lastColumn = pieceLine.lastColumn;
    target.isSorted = pieceLine.isSorted;
    for (std::uint32_t s = 0; s < pieceLine.count; ++s) {
      const PieceSegment& from = piece.segments[read++];
      Segment& segment = map.segmentStore[stored++];
      segment = Segment::columnOnly(from.column);
      if (from.fields < 4) continue;
      segment.source = sourceIndex[static_cast<std::size_t>(start.source + from.source)];
      segment.originalLine = static_cast<std::uint32_t>(start.originalLine + from.originalLine);
      segment.originalColumn = static_cast<std::uint32_t>(start.originalColumn + from.originalColumn);
      if (from.fields == 5) segment.name = nameIndex[static_cast<std::size_t>(start.name + from.name)];
    }
  }
}

}  // namespace vornik
