// chainRangesThrough: a later map with range segments chained through an
// earlier map, a range segment's positions followed through the earlier map.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

#include "base/size_limits.h"
#include "model/chain_steps.h"
#include "model/mapping_line.h"

namespace vornik {
namespace {

constexpr std::uint64_t kMaxColumn = std::numeric_limits<std::uint32_t>::max();

struct Position {
  std::uint64_t line = 0;
  std::uint64_t column = 0;

  friend auto operator<=>(const Position&, const Position&) = default;
};

// The result's lines and segments, appended in (line, column) order.
class SortedAppender {
 public:
  void append(std::uint64_t line, const Segment& segment, bool range) {
    if (lines.size() <= line)
      lines.resize(line + 1, GeneratedLine{static_cast<std::uint32_t>(store.size()), 0, 0, true});
    GeneratedLine& run = lines[line];
    if (run.count == 0) run.first = static_cast<std::uint32_t>(store.size());
    store.push_back(segment);
    ranges.push_back(range ? 1 : 0);
    run.lastColumn = segment.generatedColumn;
    ++run.count;
    anyRange = anyRange || range;
  }

  std::vector<GeneratedLine> lines;
  SegmentStore store;
  std::vector<std::uint8_t> ranges;
  bool anyRange = false;
};

class RangeChain {
 public:
  RangeChain(SourceMap& later, const ChainTranslation& translation, const ChainOptions& options)
      : later_(later),
        translation_(translation),
        lookup_(*translation.ranges),
        earlier_(translation.ranges->map()),
        options_(options),
        // Real chains split each stretch of the earlier map about once; far
        // more means ranges that all cover one long stretch of it.
        budget_(16 * (later.segmentCount() + earlier_.segmentCount()) + earlier_.lines.size() + 65536) {}

  ModelStatus run() {
    for (std::size_t l = 0; l < later_.lines.size(); ++l) sortSegments(later_, l);
    // The position of the segment after each segment: the next on its line,
    // else the first of the next line that has any.
    std::vector<std::optional<Position>> firstAfter(later_.lines.size() + 1);
    for (std::size_t l = later_.lines.size(); l-- > 0;) {
      firstAfter[l] = later_.lines[l].empty() ? firstAfter[l + 1] : Position{l, later_.segments(l)[0].generatedColumn};
    }
    for (std::size_t l = 0; l < later_.lines.size(); ++l) {
      const GeneratedLine& run = later_.lines[l];
      const std::span<const Segment> segments = later_.segments(run);
      for (std::size_t k = 0; k < segments.size(); ++k) {
        const std::optional<Position> next =
            k + 1 < segments.size() ? Position{l, segments[k + 1].generatedColumn} : firstAfter[l + 1];
        if (ModelStatus status = chainSegment(l, segments[k], later_.isRange(run.first + k), next); !status) {
          return status;
        }
      }
    }
    // The later map's lines after its last segment stay, as chaining keeps them.
    if (out_.lines.size() < later_.lines.size()) {
      out_.lines.resize(later_.lines.size(), GeneratedLine{static_cast<std::uint32_t>(out_.store.size()), 0, 0, true});
    }
    later_.lines = std::move(out_.lines);
    later_.segmentStore = std::move(out_.store);
    later_.rangeSegments = out_.anyRange ? std::move(out_.ranges) : std::vector<std::uint8_t>();
    return {};
  }

 private:
  // `segment` on line `line` with the piece of the earlier map it maps to.
  ModelStatus emit(std::uint64_t line, std::uint64_t column, const std::optional<RangePiece>& piece, bool range,
                   std::uint32_t ownName) {
    Segment segment = Segment::columnOnly(static_cast<std::uint32_t>(column));
    if (piece && piece->mapped.hasOriginal()) {
      const Segment& found = piece->mapped;
      if (found.source >= translation_.sources.size()) return ModelError{ModelErrorKind::SourceIndexOutOfRange, {}};
      if (found.hasName() && found.name >= translation_.names.size()) {
        return ModelError{ModelErrorKind::NameIndexOutOfRange, {}};
      }
      segment = Segment::mapped(segment.generatedColumn, translation_.sources[found.source], found.originalLine,
                                found.originalColumn,
                                found.hasName()      ? translation_.names[found.name]
                                : options_.keepNames ? ownName
                                                     : kNoIndex);
    } else {
      range = false;
    }
    out_.append(line, segment, range);
    return {};
  }

  ModelStatus chainSegment(std::size_t line, const Segment& segment, bool range, std::optional<Position> next) {
    if (!segment.hasOriginal()) {
      out_.append(line, segment, false);
      return {};
    }
    const std::uint32_t L = segment.originalLine;
    const std::uint32_t C = segment.originalColumn;
    std::optional<RangePiece> current = lookup_.find(L, C);
    if (ModelStatus status =
            emit(line, segment.generatedColumn, current, range && current && current->range, segment.name);
        !status) {
      return status;
    }
    if (!range) return {};
    // The positions the range covers, in the earlier map: from (L, C) up to
    // where the next segment's position falls.
    std::optional<Position> end;
    if (next) {
      end = next->line == line ? Position{L, C + (next->column - segment.generatedColumn)}
                               : Position{L + (next->line - line), next->column};
    }
    // The later map's position of a position of the earlier map the range covers.
    const auto later = [&](Position at) {
      return at.line == L ? Position{line, segment.generatedColumn + (at.column - C)}
                          : Position{line + (at.line - L), at.column};
    };
    const auto before = [&](Position at) { return !end || at < *end; };
    // Each change of the piece inside the range becomes a segment. A piece
    // equal to the current one needs none on the same line; on another line
    // it does (the result's line would take the original position of its
    // first segment for the columns before it), and a range piece always (it
    // moves its start).
    std::uint64_t currentLine = L;
    const auto split = [&](Position at, std::optional<RangePiece> piece, bool always) -> ModelStatus {
      if (piece == current && at.line == currentLine && !(piece && piece->range) && !always) return {};
      current = piece;
      currentLine = at.line;
      const Position place = later(at);
      if (place.line >= static_cast<std::uint64_t>(kMaxGeneratedLines) || place.column > kMaxColumn) {
        return ModelError{ModelErrorKind::ValueTooLarge, std::nullopt};
      }
      if (budget_ == 0) {
        return ModelError{ModelErrorKind::ValueTooLarge,
                          std::string("range segments split into more segments than the maps' sizes allow")};
      }
      --budget_;
      return emit(place.line, place.column, piece, piece && piece->range, kNoIndex);
    };
    const std::size_t lines = earlier_.lines.size();
    // The start of line `l` (below L) when no range runs into it: the line's
    // first segment as it is, or nothing; written whenever the result has
    // segments later on that line.
    const auto lineStart = [&](std::uint64_t l) -> ModelStatus {
      std::optional<RangePiece> start;
      if (l < lines && !earlier_.lines[l].empty()) {
        const Segment& first = earlier_.segments(l)[0];
        if (first.generatedColumn == 0) return {};  // the line's own segment starts it
        start = RangePiece{first, false};
      }
      const bool endsHere = end && end->line == l && end->column > 0;
      return split(Position{l, 0}, start, start.has_value() || endsHere);
    };
    // Of several segments at one column, a lookup there may meet another
    // than the last, which the columns after it map to: the piece changes one
    // column on.
    const auto afterTie = [&](std::uint64_t l, std::uint32_t column) -> ModelStatus {
      const std::span<const Segment> segments = earlier_.segments(l);
      const auto byColumn = [](const Segment& a, const Segment& b) { return a.generatedColumn < b.generatedColumn; };
      const auto [first, last] =
          std::equal_range(segments.begin(), segments.end(), Segment::columnOnly(column), byColumn);
      const std::uint64_t after = std::uint64_t{column} + 1;
      if (last - first < 2 || after > kMaxColumn || !before(Position{l, after})) return {};
      if (last != segments.end() && last->generatedColumn == after) return {};  // a segment starts there anyway
      return split(Position{l, after}, lookup_.find(static_cast<std::uint32_t>(l), static_cast<std::uint32_t>(after)),
                   false);
    };
    if (L < lines) {
      if (ModelStatus status = afterTie(L, C); !status) return status;
    }
    for (std::uint64_t l = L;; ++l) {
      if (l > L) {
        if (!before(Position{l, 0})) return {};
        const bool running = current && current->range;
        if (l >= lines) {
          // Beyond the earlier map's lines a range runs on, and anything
          // else maps to nothing: once at the first of them, once more where
          // the next segment's line starts.
          if (running) return {};
          if (ModelStatus status = lineStart(l); !status) return status;
          if (end && end->line > l && end->column > 0) return lineStart(end->line);
          return {};
        }
        if (!running) {
          if (ModelStatus status = lineStart(l); !status) return status;
        }
      }
      if (l >= lines) continue;
      const std::span<const Segment> segments = earlier_.segments(l);
      std::size_t k = 0;
      if (l == L) {
        k = static_cast<std::size_t>(
            std::upper_bound(segments.begin(), segments.end(), C,
                             [](std::uint32_t column, const Segment& s) { return column < s.generatedColumn; }) -
            segments.begin());
      }
      for (; k < segments.size(); ++k) {
        const std::uint32_t column = segments[k].generatedColumn;
        if (k > 0 && segments[k - 1].generatedColumn == column) continue;  // the lookup chose among them
        const Position at{l, column};
        if (!before(at)) return {};
        if (ModelStatus status = split(at, lookup_.find(static_cast<std::uint32_t>(l), column), false); !status) {
          return status;
        }
        if (ModelStatus status = afterTie(l, column); !status) return status;
      }
    }
  }

  SourceMap& later_;
  const ChainTranslation& translation_;
  const RangeLookup& lookup_;
  const SourceMap& earlier_;
  const ChainOptions& options_;
  std::size_t budget_;
  SortedAppender out_;
};

}  // namespace

ModelStatus chainRangesThrough(SourceMap& later, const ChainTranslation& translation, const ChainOptions& options) {
  return RangeChain(later, translation, options).run();
}

}  // namespace vornik
