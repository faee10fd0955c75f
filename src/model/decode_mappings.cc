#include "model/decode_mappings.h"

#include <array>
#include <limits>
#include <string>
#include <vector>

namespace vornik {
namespace {

constexpr std::int64_t kMaxValue = 4294967295;  // largest value a 32-bit field can hold
// Runs are addressed with 32-bit indices; no real text comes near this.
constexpr std::size_t kMaxSegments = 0xFFFFFFF0u;

// Base64 digit values; kNotDigit for every other byte.
constexpr std::uint8_t kNotDigit = 0xFF;
constexpr std::array<std::uint8_t, 256> kDigitValue = [] {
  std::array<std::uint8_t, 256> table{};
  table.fill(kNotDigit);
  constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i) {
    table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
  }
  return table;
}();

#define VORNIK_INLINE inline __attribute__((always_inline))

// One VLQ number at `p`. Single-digit numbers, by far the most common, take
// the first branch.
VORNIK_INLINE bool readNumber(const char*& p, const char* end, std::int64_t& number,
                              ModelErrorKind& error) noexcept {
  if (p == end) {
    error = ModelErrorKind::VlqUnexpectedEnd;
    return false;
  }
  std::uint8_t digit = kDigitValue[static_cast<unsigned char>(*p)];
  if (digit < 32) {
    ++p;
    const std::int64_t magnitude = digit >> 1;
    number = (digit & 1) ? -magnitude : magnitude;
    return true;
  }
  std::uint64_t value = 0;
  unsigned shift = 0;
  for (;;) {
    if (digit == kNotDigit) {
      error = ModelErrorKind::VlqInvalidDigit;
      return false;
    }
    if (shift > 63) {
      error = ModelErrorKind::VlqOverflow;
      return false;
    }
    ++p;
    value += static_cast<std::uint64_t>(digit & 31) << shift;
    shift += 5;
    if ((digit & 32) == 0) break;
    if (p == end) {
      error = ModelErrorKind::VlqUnexpectedEnd;
      return false;
    }
    digit = kDigitValue[static_cast<unsigned char>(*p)];
  }
  const auto magnitude = static_cast<std::int64_t>(value >> 1);
  number = (value & 1) ? -magnitude : magnitude;
  return true;
}

// Reads a delta at `p` and adds it to `running`, which must stay within
// 0..2^32-1.
VORNIK_INLINE bool readDelta(const char*& p, const char* end, std::int64_t& running,
                             ModelErrorKind& error) noexcept {
  std::int64_t delta = 0;
  if (!readNumber(p, end, delta, error)) return false;
  if (__builtin_add_overflow(running, delta, &running) || running > kMaxValue) {
    error = ModelErrorKind::ValueTooLarge;
    return false;
  }
  if (running < 0) {
    error = ModelErrorKind::NegativeValue;
    return false;
  }
  return true;
}

VORNIK_INLINE bool atSegmentEnd(const char* p, const char* end) noexcept {
  return p == end || *p == ',' || *p == ';';
}

std::string lineLimitDetail(std::int64_t line) {
  return "generated line " + std::to_string(line) + " is beyond the limit of " +
         std::to_string(kMaxGeneratedLines) + " lines";
}

// Reads the mappings text from left to right in one pass, every segment going
// straight to the end of the map's store. The running values stay in locals.
ModelStatus decodeSegments(SourceMap& map, std::string_view text,
                           const std::vector<std::uint32_t>& sourceIndex,
                           const std::vector<std::uint32_t>& nameIndex,
                           std::int64_t lineOffset, std::int64_t columnOffset) {
  const char* p = text.data();
  const char* const end = p + text.size();
  const std::uint64_t sourceCount = sourceIndex.size();
  const std::uint64_t nameCount = nameIndex.size();
  std::int64_t line = lineOffset;
  std::int64_t column = columnOffset;
  std::int64_t source = 0, originalLine = 0, originalColumn = 0, name = 0;
  GeneratedLine* open = nullptr;  // the line appended to; `lines` changes only in openLineForAppend
  std::int64_t openLine = -1;
  SegmentStore& store = map.segmentStore;
  ModelErrorKind error = ModelErrorKind::VlqInvalidDigit;

  while (p != end) {
    const char c = *p;
    if (c == ',') {
      ++p;
      continue;
    }
    if (c == ';') {
      ++p;
      // Counting stops at the largest value rather than overflow; such a line
      // is far beyond the limit anyway.
      if (line < std::numeric_limits<std::int64_t>::max()) ++line;
      column = columnOffset;
      continue;
    }

    Segment segment;
    if (!readDelta(p, end, column, error)) return ModelError{error, {}};
    segment.generatedColumn = static_cast<std::uint32_t>(column);
    if (!atSegmentEnd(p, end)) {
      if (!readDelta(p, end, source, error) || !readDelta(p, end, originalLine, error) ||
          !readDelta(p, end, originalColumn, error)) {
        return ModelError{error, {}};
      }
      if (static_cast<std::uint64_t>(source) >= sourceCount) {
        return ModelError{ModelErrorKind::SourceIndexOutOfRange, {}};
      }
      segment.source = sourceIndex[static_cast<std::size_t>(source)];
      segment.originalLine = static_cast<std::uint32_t>(originalLine);
      segment.originalColumn = static_cast<std::uint32_t>(originalColumn);
      // A five-field segment needs no separator: the next byte starts afresh.
      if (!atSegmentEnd(p, end)) {
        if (!readDelta(p, end, name, error)) return ModelError{error, {}};
        if (static_cast<std::uint64_t>(name) >= nameCount) {
          return ModelError{ModelErrorKind::NameIndexOutOfRange, {}};
        }
        segment.name = nameIndex[static_cast<std::size_t>(name)];
      }
    }

    if (line < 0) continue;  // read and validated, but before the first line
    if (line >= kMaxGeneratedLines) return ModelError{ModelErrorKind::ValueTooLarge, lineLimitDetail(line)};
    if (line != openLine) {
      open = &map.openLineForAppend(static_cast<std::size_t>(line));
      openLine = line;
    }
    if (store.size() >= kMaxSegments) return ModelError{ModelErrorKind::ValueTooLarge, {}};
    if (open->isSorted && open->lastColumn > segment.generatedColumn) open->isSorted = false;
    store.push_back(segment);
    open->lastColumn = segment.generatedColumn;
    ++open->count;
  }
  return {};
}


// Steps 1 to 3 of decoding: the input's sources, names and contents enter the
// map's tables; the translations of the input's indices are returned.
ModelStatus addTables(SourceMap& map, std::span<const Text> sources, std::span<const Text> sourcesContent,
                      std::span<const Text> names, std::vector<std::uint32_t>& sourceIndex,
                      std::vector<std::uint32_t>& nameIndex) {
  sourceIndex.reserve(sources.size());
  for (const Text& source : sources) sourceIndex.push_back(internSource(map, source));

  nameIndex.reserve(names.size());
  map.names.reserve(map.names.size() + names.size());
  for (const Text& name : names) nameIndex.push_back(internName(map, name));

  for (std::size_t i = 0; i < sourcesContent.size() && i < sources.size(); ++i) {
    if (ModelStatus status = setSourceContent(map, sourceIndex[i], sourcesContent[i])) return status;
  }
  return {};
}

ModelStatus decodeSequentially(SourceMap& map, std::string_view mappings,
                               const std::vector<std::uint32_t>& sourceIndex,
                               const std::vector<std::uint32_t>& nameIndex, std::int64_t lineOffset,
                               std::int64_t columnOffset) {
  // A segment takes at least two bytes of text with its separator; most take
  // five or more.
  map.segmentStore.reserve(map.segmentStore.size() + mappings.size() / 5 + 1);
  return decodeSegments(map, mappings, sourceIndex, nameIndex, lineOffset, columnOffset);
}

// ---- Decoding in pieces ----

// The smallest and largest value a running value takes within a piece.
struct ValueRange {
  std::int64_t min = std::numeric_limits<std::int64_t>::max();
  std::int64_t max = std::numeric_limits<std::int64_t>::min();
  void take(std::int64_t value) noexcept {
    if (value < min) min = value;
    if (value > max) max = value;
  }
  // True when base + every value taken lies in [0, limit).
  bool fitsFrom(std::int64_t base, std::int64_t limit) const noexcept {
    if (min > max) return true;  // nothing taken
    std::int64_t low = 0, high = 0;
    if (__builtin_add_overflow(base, min, &low) || __builtin_add_overflow(base, max, &high)) return false;
    return low >= 0 && high < limit;
  }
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

VORNIK_INLINE bool fitsRelative(std::int64_t value) noexcept {
  return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
}

struct PieceLine {
  std::uint32_t count = 0;
  std::uint32_t lastColumn = 0;
  bool isSorted = true;
};

struct MappingsPiece {
  bool readable = true;  // false: malformed, or a column out of range
  std::vector<PieceSegment> segments;
  std::vector<PieceLine> lines{PieceLine{}};  // one per line the piece touches
  std::int64_t source = 0, originalLine = 0, originalColumn = 0, name = 0;  // running, relative
  ValueRange sources, originalLines, originalColumns, names;
};

VORNIK_INLINE bool readRelative(const char*& p, const char* end, std::int64_t& running, ValueRange& range,
                                ModelErrorKind& error) noexcept {
  std::int64_t delta = 0;
  if (!readNumber(p, end, delta, error)) return false;
  if (__builtin_add_overflow(running, delta, &running) || !fitsRelative(running)) return false;
  range.take(running);
  return true;
}

void readPiece(std::string_view text, std::int64_t columnOffset, MappingsPiece& piece) {
  const char* p = text.data();
  const char* const end = p + text.size();
  std::int64_t column = columnOffset;
  ModelErrorKind error = ModelErrorKind::VlqInvalidDigit;
  piece.segments.reserve(text.size() / 5 + 1);
  while (p != end) {
    const char c = *p;
    if (c == ',') {
      ++p;
      continue;
    }
    if (c == ';') {
      ++p;
      piece.lines.emplace_back();
      column = columnOffset;
      continue;
    }
    PieceSegment segment;
    if (!readDelta(p, end, column, error)) {
      piece.readable = false;
      return;
    }
    segment.column = static_cast<std::uint32_t>(column);
    if (!atSegmentEnd(p, end)) {
      if (!readRelative(p, end, piece.source, piece.sources, error) ||
          !readRelative(p, end, piece.originalLine, piece.originalLines, error) ||
          !readRelative(p, end, piece.originalColumn, piece.originalColumns, error)) {
        piece.readable = false;
        return;
      }
      segment.fields = 4;
      segment.source = static_cast<std::int32_t>(piece.source);
      segment.originalLine = static_cast<std::int32_t>(piece.originalLine);
      segment.originalColumn = static_cast<std::int32_t>(piece.originalColumn);
      if (!atSegmentEnd(p, end)) {
        if (!readRelative(p, end, piece.name, piece.names, error)) {
          piece.readable = false;
          return;
        }
        segment.fields = 5;
        segment.name = static_cast<std::int32_t>(piece.name);
      }
    }
    piece.segments.push_back(segment);
    PieceLine& line = piece.lines.back();
    if (line.isSorted && line.lastColumn > segment.column) line.isSorted = false;
    line.lastColumn = segment.column;
    ++line.count;
  }
}

// Where a piece starts: its absolute running values, first line and first
// position in the segment store.
struct PieceStart {
  std::int64_t source = 0, originalLine = 0, originalColumn = 0, name = 0;
  std::int64_t line = 0;
  std::size_t stored = 0;
};

// The text cut just after ";" into about `count` pieces of equal length.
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

// Checks the pieces in order and works out where each starts; false when some
// piece cannot be placed without the one-pass decoder's exact checks.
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

// Writes one piece's segments and lines into the map.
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

}  // namespace

ModelStatus decodeMappings(SourceMap& map, std::string_view mappings,
                           std::span<const Text> sources,
                           std::span<const Text> sourcesContent,
                           std::span<const Text> names,
                           std::int64_t lineOffset, std::int64_t columnOffset) {
  std::vector<std::uint32_t> sourceIndex, nameIndex;
  if (ModelStatus status = addTables(map, sources, sourcesContent, names, sourceIndex, nameIndex)) return status;
  return decodeSequentially(map, mappings, sourceIndex, nameIndex, lineOffset, columnOffset);
}

ModelStatus decodeMappingsInPieces(SourceMap& map, std::string_view mappings,
                                   std::span<const Text> sources,
                                   std::span<const Text> sourcesContent,
                                   std::span<const Text> names,
                                   std::int64_t lineOffset, std::int64_t columnOffset,
                                   const Pieces& pieceWork) {
  std::vector<std::uint32_t> sourceIndex, nameIndex;
  if (ModelStatus status = addTables(map, sources, sourcesContent, names, sourceIndex, nameIndex)) return status;

  if (pieceWork.count < 2) {
    return decodeSequentially(map, mappings, sourceIndex, nameIndex, lineOffset, columnOffset);
  }
  const std::vector<std::string_view> texts = cutAfterSemicolons(mappings, pieceWork.count);
  const ForEachPiece& forEach = pieceWork.forEach;
  if (texts.size() < 2 || !map.lines.empty() || !map.segmentStore.empty()) {
    return decodeSequentially(map, mappings, sourceIndex, nameIndex, lineOffset, columnOffset);
  }
  std::vector<MappingsPiece> pieces(texts.size());
  forEach(texts.size(), [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) readPiece(texts[k], columnOffset, pieces[k]);
  });

  std::vector<PieceStart> starts;
  std::int64_t lastLine = -1;
  std::size_t stored = 0;
  if (!planPieces(pieces, sourceIndex.size(), nameIndex.size(), lineOffset, starts, lastLine, stored)) {
    pieces.clear();
    return decodeSequentially(map, mappings, sourceIndex, nameIndex, lineOffset, columnOffset);
  }
  map.lines.resize(static_cast<std::size_t>(lastLine + 1));
  map.segmentStore.resize(stored);
  forEach(pieces.size(), [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) placePiece(map, pieces[k], starts[k], sourceIndex, nameIndex);
  });
  return {};
}

}  // namespace vornik
