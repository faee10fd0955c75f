#include "model/mappings_pieces.h"

#include <algorithm>
#include <span>

#include "base/size_limits.h"
#include "model/mappings_walk.h"

namespace vornik {
namespace {

using mappings_walk::Field;
using mappings_walk::kMaxValue;

// The absolute values a piece starts from.
struct PieceStart {
  std::int64_t source = 0, originalLine = 0, originalColumn = 0, name = 0;
  std::int64_t column = 0;  // the generated column the head's columns are relative to
};

// Until the rebase, a segment's source and name hold the low 32 bits of the
// piece's relative index with the top bit flipped, so that kNoIndex still
// marks an absent source or name. Only a relative index of 2^31 - 1 (modulo
// 2^32), which no table in memory allows, would read as kNoIndex: a piece
// with one is left to the one-pass decoder. Original lines and columns hold
// the low 32 bits of their relative values; adding the start's low 32 bits
// gives the absolute value, which the plan has checked to lie in 0..2^32-1.
constexpr std::uint32_t kRelativeFlip = 0x80000000u;

VORNIK_INLINE std::uint32_t relativeIndex(std::int64_t value) noexcept {
  return static_cast<std::uint32_t>(value) ^ kRelativeFlip;
}

VORNIK_INLINE std::uint32_t low32(std::int64_t value) noexcept { return static_cast<std::uint32_t>(value); }

VORNIK_INLINE bool isSeparator(unsigned char c) noexcept { return c == ',' || c == ';'; }

// The sink of the walk that reads a piece into its slice of the store. Any
// fault only marks the piece unplaceable: the one-pass decoder reports it.
// The state lives here, not in the piece, so that the compiler can keep it in
// registers; finish() hands it over.
class SliceSink {
 public:
  SliceSink(MappingsPiece& piece, std::int64_t columnOffset, Segment* store, GeneratedLine* lines) noexcept
      : piece_(piece),
        columnOffset_(columnOffset),
        begin_(store + piece.stored),
        out_(begin_),
        end_(begin_ + piece.segments),
        lines_(lines),
        line_(piece.line) {
    current_.first = static_cast<std::uint32_t>(piece.stored);
  }

  // The first ";" ends the head, which the plan joins to the line the piece
  // starts on; each further one ends a line that began in this piece, which
  // is written here.
  VORNIK_INLINE void nextLine() noexcept {
    if (inHead_) {
      head_ = current_;
      inHead_ = false;
    } else if (line_ >= 0) {
      lines_[line_] = GeneratedLine{current_.first, current_.count, low32(current_.lastColumn), current_.isSorted};
    }
    if (current_.count != 0) lastLine_ = line_;
    ++line_;
    current_ = LinePart{};
    current_.first = static_cast<std::uint32_t>(piece_.stored + static_cast<std::size_t>(out_ - begin_));
  }

  // The head's columns are relative to a column the plan works out, and
  // checked there; the other lines' are absolute and checked as read.
  VORNIK_INLINE bool moveColumn(std::int64_t& column, std::int64_t delta, ModelErrorKind& error) noexcept {
    if (!inHead_) return mappings_walk::addDelta(column, delta, error);
    if (__builtin_add_overflow(column, delta, &column)) return false;
    ranges_.headColumns.take(column);
    return true;
  }

  VORNIK_INLINE bool add(Field field, std::int64_t delta, ModelErrorKind& /*error*/) noexcept {
    std::int64_t* running = &running_.source;
    ValueRange* range = &ranges_.sources;
    switch (field) {
      case Field::Source: break;
      case Field::OriginalLine:
        running = &running_.originalLine;
        range = &ranges_.originalLines;
        break;
      case Field::OriginalColumn:
        running = &running_.originalColumn;
        range = &ranges_.originalColumns;
        break;
      case Field::Name:
        running = &running_.name;
        range = &ranges_.names;
        break;
    }
    if (__builtin_add_overflow(*running, delta, running)) return false;
    range->take(*running);
    return true;
  }

  // The tables are checked against the ranges once the pieces are planned.
  VORNIK_INLINE bool checkSource(ModelErrorKind& /*error*/) const noexcept { return true; }
  VORNIK_INLINE bool checkName(ModelErrorKind& /*error*/) const noexcept { return true; }

  VORNIK_INLINE bool segment(std::int64_t column, std::uint32_t fields, ModelErrorKind& /*error*/) noexcept {
    // A segment on a dropped line, or one more than counted (five fields
    // need no separator after them), is left to the one-pass decoder.
    if (line_ < 0 || out_ == end_) return unplaceable();
    Segment segment = Segment::columnOnly(low32(column));
    if (fields >= 4) {
      segment.source = relativeIndex(running_.source);
      segment.originalLine = low32(running_.originalLine);
      segment.originalColumn = low32(running_.originalColumn);
      if (segment.source == kNoIndex) return unplaceable();
      if (fields == 5) {
        segment.name = relativeIndex(running_.name);
        if (segment.name == kNoIndex) return unplaceable();
      }
    }
    *out_++ = segment;
    if (current_.count == 0) {
      current_.firstColumn = column;
    } else if (current_.lastColumn > column) {
      current_.isSorted = false;
    }
    current_.lastColumn = column;
    ++current_.count;
    return true;
  }

  VORNIK_INLINE bool fault(ModelErrorKind /*error*/, std::size_t /*offset*/) noexcept { return unplaceable(); }

  VORNIK_INLINE bool unplaceable() noexcept {
    placeable_ = false;
    return false;
  }

  void finish(bool read) noexcept {
    MappingsPiece& piece = piece_;
    piece.placeable =
        read && placeable_ && out_ == end_ && line_ - piece.line == static_cast<std::int64_t>(piece.semicolons);
    if (current_.count != 0) lastLine_ = line_;
    // The running column is the last segment's, or where the line started.
    piece.endColumn = current_.count != 0 ? current_.lastColumn : inHead_ ? 0 : columnOffset_;
    if (inHead_) {
      piece.head = current_;
    } else {
      piece.head = head_;
      piece.tail = current_;
    }
    piece.lastLine = lastLine_;
    piece.end = running_;
    piece.ranges = ranges_;
  }

 private:
  MappingsPiece& piece_;
  const std::int64_t columnOffset_;
  Segment* const begin_;
  Segment* out_;
  Segment* const end_;
  GeneratedLine* const lines_;
  std::int64_t line_;
  std::int64_t lastLine_ = -1;
  bool inHead_ = true;
  bool placeable_ = true;
  LinePart head_, current_;
  RunningValues running_;
  PieceRanges ranges_;
};

// The line that a piece's head continues, as the plan carries it from piece
// to piece (columns absolute).
struct OpenLine {
  std::int64_t line = 0;
  LinePart part;
};

void joinHead(OpenLine& open, const LinePart& head, std::int64_t column) noexcept {
  if (head.count == 0) return;
  const std::int64_t first = column + head.firstColumn;
  if (open.part.count == 0) {
    open.part.first = head.first;
    open.part.isSorted = head.isSorted;
  } else {
    open.part.isSorted = open.part.isSorted && head.isSorted && open.part.lastColumn <= first;
  }
  open.part.count += head.count;
  open.part.lastColumn = column + head.lastColumn;
}

void closeLine(const OpenLine& open, std::span<GeneratedLine> lines) noexcept {
  if (open.line < 0) return;  // holds no segment: the walk refuses those
  const LinePart& part = open.part;
  lines[static_cast<std::size_t>(open.line)] =
      GeneratedLine{part.first, part.count, low32(part.lastColumn), part.isSorted};
}

VORNIK_INLINE void rebaseOriginal(Segment& segment, const PieceStart& start, const std::uint32_t* sourceIndex,
                                  const std::uint32_t* nameIndex) noexcept {
  if (segment.source == kNoIndex) return;
  // 32-bit sums: see kRelativeFlip.
  segment.source = sourceIndex[low32(start.source) + (segment.source ^ kRelativeFlip)];
  segment.originalLine += low32(start.originalLine);
  segment.originalColumn += low32(start.originalColumn);
  if (segment.name != kNoIndex) segment.name = nameIndex[low32(start.name) + (segment.name ^ kRelativeFlip)];
}

}  // namespace

bool ValueRange::fitsFrom(std::int64_t base, std::int64_t limit) const noexcept {
  if (min > max) return true;  // nothing taken
  std::int64_t low = 0, high = 0;
  if (__builtin_add_overflow(base, min, &low) || __builtin_add_overflow(base, max, &high)) return false;
  return low >= 0 && high < limit;
}

std::vector<MappingsPiece> cutIntoPieces(std::string_view text, std::size_t count) {
  std::vector<MappingsPiece> pieces;
  pieces.reserve(count);
  const std::size_t length = text.size() / std::max<std::size_t>(count, 1);
  const std::size_t near = length / 8;
  std::size_t begin = 0;
  bool startsLine = true;
  for (std::size_t k = 1; k < count; ++k) {
    const std::size_t target = length * k;
    if (target < begin) continue;
    std::size_t cut = text.substr(target, near).find(';');
    cut = cut != std::string_view::npos ? target + cut : text.find_first_of(",;", target);
    if (cut == std::string_view::npos || cut + 1 >= text.size()) break;
    MappingsPiece& piece = pieces.emplace_back();
    piece.text = text.substr(begin, cut + 1 - begin);
    piece.startsLine = startsLine;
    begin = cut + 1;
    startsLine = text[cut] == ';';
  }
  MappingsPiece& last = pieces.emplace_back();
  last.text = text.substr(begin);
  last.startsLine = startsLine;
  return pieces;
}

namespace {

// Step 1 for one piece: its `segments` and `semicolons`.
void countPiece(MappingsPiece& piece) noexcept {
  const auto* p = reinterpret_cast<const unsigned char*>(piece.text.data());
  const std::size_t n = piece.text.size();
  if (n == 0) return;
  // A segment starts at a byte that is no separator and follows one; a piece
  // starts just after one. Counts of bytes in runs of 255 keep to 8 bits,
  // which the compiler turns into vector code that reads several GB/s.
  std::size_t segments = isSeparator(p[0]) ? 0 : 1, semicolons = p[0] == ';' ? 1 : 0;
  for (std::size_t i = 1; i < n;) {
    const std::size_t stop = std::min(n, i + 255);
    std::uint8_t runSegments = 0, runSemicolons = 0;
    for (; i < stop; ++i) {
      runSegments += static_cast<std::uint8_t>(isSeparator(p[i - 1])) & static_cast<std::uint8_t>(!isSeparator(p[i]));
      runSemicolons += p[i] == ';';
    }
    segments += runSegments;
    semicolons += runSemicolons;
  }
  piece.segments = segments;
  piece.semicolons = semicolons;
}

// Gives each counted piece its `stored` and `line`, the first line being
// `lineOffset`, and the sizes the map's store and lines take; false when the
// text reaches no line, or a line or a segment count beyond the limits.
bool placeCounts(std::vector<MappingsPiece>& pieces, std::int64_t lineOffset, std::size_t& segments,
                 std::size_t& lines) {
  std::size_t stored = 0;
  std::int64_t line = lineOffset;
  for (MappingsPiece& piece : pieces) {
    piece.stored = stored;
    piece.line = line;
    stored += piece.segments;
    if (__builtin_add_overflow(line, static_cast<std::int64_t>(piece.semicolons), &line)) return false;
  }
  if (stored >= kMaxSegments || line < 0 || line >= kMaxGeneratedLines) return false;
  segments = stored;
  lines = static_cast<std::size_t>(line) + 1;
  return true;
}

// Step 2 for one piece: reads it into store[piece.stored...], and writes the
// lines that begin after one of its ";" and end at the next.
void walkPiece(MappingsPiece& piece, std::int64_t columnOffset, Segment* store, GeneratedLine* lines) noexcept {
  SliceSink sink(piece, columnOffset, store, lines);
  const bool read = mappings_walk::walkMappings(piece.text, 0, columnOffset, sink);
  sink.finish(read);
}

// Step 3: checks the walked pieces in order, works out where each starts,
// writes the lines that the walks left (the first and last line of each
// piece) and gives the last line that holds a segment (-1: none); false when
// some piece cannot be placed without the one-pass decoder's exact checks.
bool planPieces(const std::vector<MappingsPiece>& pieces, std::size_t sourceCount, std::size_t nameCount,
                std::int64_t columnOffset, std::span<GeneratedLine> lines, std::vector<PieceStart>& starts,
                std::int64_t& lastLine) {
  const auto sources = static_cast<std::int64_t>(sourceCount);
  const auto names = static_cast<std::int64_t>(nameCount);
  PieceStart at;
  OpenLine open{pieces.front().line, {}};
  std::int64_t column = columnOffset;  // the running generated column
  lastLine = -1;
  starts.clear();
  starts.reserve(pieces.size());
  for (const MappingsPiece& piece : pieces) {
    at.column = piece.startsLine ? columnOffset : column;
    const PieceRanges& ranges = piece.ranges;
    if (!piece.placeable || !ranges.sources.fitsFrom(at.source, sources) ||
        !ranges.originalLines.fitsFrom(at.originalLine, kMaxValue + 1) ||
        !ranges.originalColumns.fitsFrom(at.originalColumn, kMaxValue + 1) || !ranges.names.fitsFrom(at.name, names) ||
        !ranges.headColumns.fitsFrom(at.column, kMaxValue + 1)) {
      return false;
    }
    starts.push_back(at);
    joinHead(open, piece.head, at.column);
    if (piece.semicolons == 0) {
      column = at.column + piece.endColumn;  // 0 or one of the head's columns: checked above
    } else {
      closeLine(open, lines);
      open = OpenLine{piece.line + static_cast<std::int64_t>(piece.semicolons), piece.tail};
      column = piece.endColumn;
    }
    if (piece.lastLine > lastLine) lastLine = piece.lastLine;
    // The ranges checked above keep these sums within 0..2^32-1.
    at.source += piece.end.source;
    at.originalLine += piece.end.originalLine;
    at.originalColumn += piece.end.originalColumn;
    at.name += piece.end.name;
  }
  closeLine(open, lines);
  return true;
}

// Step 4 for one piece: turns its segments in the store into the map's.
void rebasePiece(const MappingsPiece& piece, const PieceStart& start, Segment* store,
                 const std::vector<std::uint32_t>& sourceIndex, const std::vector<std::uint32_t>& nameIndex) noexcept {
  const std::uint32_t* sources = sourceIndex.data();
  const std::uint32_t* names = nameIndex.data();
  Segment* segment = store + piece.stored;
  Segment* const headEnd = segment + piece.head.count;
  Segment* const end = segment + piece.segments;
  const std::uint32_t column = low32(start.column);
  for (; segment != headEnd; ++segment) {
    segment->generatedColumn += column;
    rebaseOriginal(*segment, start, sources, names);
  }
  for (; segment != end; ++segment) rebaseOriginal(*segment, start, sources, names);
}

}  // namespace

bool decodeInPieces(SourceMap& map, std::string_view text, const std::vector<std::uint32_t>& sourceIndex,
                    const std::vector<std::uint32_t>& nameIndex, std::int64_t lineOffset, std::int64_t columnOffset,
                    const Pieces& work, const std::function<void()>& alongsideWalk) {
  std::vector<MappingsPiece> pieces = cutIntoPieces(text, work.count);
  const std::size_t n = pieces.size();
  std::size_t segments = 0, lines = 0;
  if (n >= 2) {
    work.forEach(n, [&](std::size_t begin, std::size_t end) {
      for (std::size_t k = begin; k < end; ++k) countPiece(pieces[k]);
    });
  }
  if (n < 2 || !placeCounts(pieces, lineOffset, segments, lines)) {
    if (alongsideWalk) alongsideWalk();
    return false;
  }
  // The store is left unwritten: each piece's walk is the first to touch its
  // slice.
  map.segmentStore.resize(segments);
  map.lines.resize(lines);
  // Index 0 (the first one the calling thread takes) runs alongsideWalk; the
  // others walk the pieces.
  work.forEach(n + 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) {
      if (k == 0) {
        if (alongsideWalk) alongsideWalk();
      } else {
        walkPiece(pieces[k - 1], columnOffset, map.segmentStore.data(), map.lines.data());
      }
    }
  });
  std::vector<PieceStart> starts;
  std::int64_t lastLine = -1;
  if (!planPieces(pieces, sourceIndex.size(), nameIndex.size(), columnOffset, map.lines, starts, lastLine)) {
    return false;
  }
  map.lines.resize(static_cast<std::size_t>(lastLine + 1));
  work.forEach(n, [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) {
      rebasePiece(pieces[k], starts[k], map.segmentStore.data(), sourceIndex, nameIndex);
    }
  });
  return true;
}

}  // namespace vornik
