#include "model/decode_mappings.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "model/mappings_pieces.h"
#include "model/mappings_walk.h"

namespace vornik {
namespace {

using mappings_walk::Field;

std::string lineLimitDetail(std::int64_t line) {
  return "generated line " + std::to_string(line) + " is beyond the limit of " + std::to_string(kMaxGeneratedLines) +
         " lines";
}

// The error of a walk of `mappings` that stopped at `offset`, its line
// counted from the text (the ";" before it).
ModelStatus faultStatus(std::string_view mappings, ModelErrorKind kind, std::size_t offset, bool beyondLineLimit,
                        std::int64_t line) {
  std::optional<std::string> detail;
  if (beyondLineLimit) detail = lineLimitDetail(line);
  const auto text = static_cast<std::size_t>(std::count(mappings.begin(), mappings.begin() + offset, ';'));
  return ModelError{kind, std::move(detail), MappingsPosition{offset, text}};
}

// The sink of the walk that decodes in one pass: every value is checked as
// it is read, and every segment goes straight to the end of the map's store.
//
// The store is written through a cursor: it is sized to its capacity while
// the walk runs (the allocator leaves the room unwritten) and cut back to
// the segments written when it ends (finish) or must push to the store. A
// segment costs one store and one test, of the cursor against `room_`,
// which a ";" sets to the cursor so that the next segment opens its line; the
// open line's count, last column and order are written back to it when it
// closes. The state that the loop touches is kept small, and the sink's
// address reaches no call, so that the compiler can keep it in registers.
class StoreSink {
 public:
  StoreSink(SourceMap& map, const std::vector<std::uint32_t>& sourceIndex, const std::vector<std::uint32_t>& nameIndex,
            std::int64_t lineOffset) noexcept
      : map_(map),
        store_(map.segmentStore),
        sourceIndex_(sourceIndex.data()),
        sourceCount_(sourceIndex.size()),
        nameIndex_(nameIndex.data()),
        nameCount_(nameIndex.size()),
        line_(lineOffset) {
    openRoom();
    room_ = out_;  // the first segment opens its line
  }

  VORNIK_INLINE void nextLine() noexcept {
    // Counting stops at the largest value rather than overflow; such a line
    // is far beyond the limit anyway.
    if (line_ < std::numeric_limits<std::int64_t>::max()) ++line_;
    room_ = out_;
  }

  VORNIK_INLINE bool moveColumn(std::int64_t& column, std::int64_t delta, ModelErrorKind& error) noexcept {
    return mappings_walk::addDelta(column, delta, error);
  }

  // These running values start at 0 and stay in range, unlike the column,
  // which starts at the column offset.
  VORNIK_INLINE bool add(Field field, std::int64_t delta, ModelErrorKind& error) noexcept {
    switch (field) {
      case Field::Source: return mappings_walk::addDeltaInRange(source_, delta, error);
      case Field::OriginalLine: return mappings_walk::addDeltaInRange(originalLine_, delta, error);
      case Field::OriginalColumn: return mappings_walk::addDeltaInRange(originalColumn_, delta, error);
      case Field::Name: return mappings_walk::addDeltaInRange(name_, delta, error);
    }
    return false;
  }

  VORNIK_INLINE bool checkSource(ModelErrorKind& error) const noexcept {
    if (static_cast<std::uint64_t>(source_) < sourceCount_) return true;
    error = ModelErrorKind::SourceIndexOutOfRange;
    return false;
  }

  VORNIK_INLINE bool checkName(ModelErrorKind& error) const noexcept {
    if (static_cast<std::uint64_t>(name_) < nameCount_) return true;
    error = ModelErrorKind::NameIndexOutOfRange;
    return false;
  }

  VORNIK_INLINE bool segment(std::int64_t fullColumn, std::uint32_t fields, ModelErrorKind& error) {
    const auto column = static_cast<std::uint32_t>(fullColumn);  // within 32 bits: moveColumn checked it
    if (__builtin_expect(out_ == room_, 0)) {
      const Room room = makeRoom(column, error);
      if (room != Room::Made) return room == Room::Dropped;
    } else {
      unsorted_ |= out_[-1].generatedColumn > column;  // the line's segment before
    }
    // Field by field into the store: a segment built aside first would go
    // through the stack.
    Segment* const segment = out_++;
    segment->generatedColumn = column;
    if (fields >= 4) {
      segment->source = sourceIndex_[static_cast<std::size_t>(source_)];
      segment->originalLine = static_cast<std::uint32_t>(originalLine_);
      segment->originalColumn = static_cast<std::uint32_t>(originalColumn_);
      segment->name = fields == 5 ? nameIndex_[static_cast<std::size_t>(name_)] : kNoIndex;
    } else {
      segment->source = kNoIndex;
      segment->originalLine = 0;
      segment->originalColumn = 0;
      segment->name = kNoIndex;
    }
    return true;
  }

  // Only notes why and where the walk stopped: the error is made once it is
  // over (status), away from the loop.
  VORNIK_INLINE bool fault(ModelErrorKind error, std::size_t offset) noexcept {
    stopped_ = true;
    faultKind_ = error;
    faultOffset_ = offset;
    return false;
  }

  // Also when an allocation throws: the store never holds unwritten
  // segments beyond the walk.
  ~StoreSink() { finish(); }

  // Leaves the store holding the segments written and the open line its
  // count, last column and order. Called once the walk is over (again makes
  // no change).
  VORNIK_INLINE void finish() noexcept {
    closeLine();
    if (roomOpen_) store_.resize(written());
    roomOpen_ = false;
  }

  // Success, or the error of where the walk of `mappings` stopped. Hands
  // over values only (see above).
  VORNIK_INLINE ModelStatus status(std::string_view mappings) const {
    if (!stopped_) return {};
    return faultStatus(mappings, faultKind_, faultOffset_, beyondLineLimit_, line_);
  }

 private:
  enum class Room { Made, Dropped, Refused };

  VORNIK_INLINE std::size_t written() const noexcept { return static_cast<std::size_t>(out_ - store_.data()); }

  // Sizes the store to its capacity (leaving the room unwritten) for the
  // cursor, which starts after its segments; no more than kMaxSegments are
  // written.
  VORNIK_INLINE void openRoom() {
    const std::size_t size = store_.size();
    store_.resize(store_.capacity());
    roomOpen_ = true;
    out_ = store_.data() + size;
    room_ = capacityEnd_ = store_.data() + std::min(store_.size(), kMaxSegments);
  }

  VORNIK_INLINE void closeLine() noexcept {
    if (open_ == nullptr) return;
    open_->count = static_cast<std::uint32_t>(out_ - (store_.data() + open_->first));
    if (out_ != openedAt_) open_->lastColumn = out_[-1].generatedColumn;
    open_->isSorted = !unsorted_;
  }

  // The cursor met `room_`: the first segment of a line (at `column`), or a
  // full store. Notes the segment's order on its line, as the loop does.
  VORNIK_INLINE Room makeRoom(std::uint32_t column, ModelErrorKind& error) {
    if (line_ != openLine_) {
      // Read and validated, but before the first line: dropped.
      if (line_ < 0) return Room::Dropped;
      if (!openLine(column, error)) return Room::Refused;
    } else if (out_ != openedAt_) {
      unsorted_ |= out_[-1].generatedColumn > column;
    }
    room_ = capacityEnd_;
    if (out_ == room_ && !grow(error)) return Room::Refused;
    return Room::Made;
  }

  // Line `line_` (not before line 0) becomes the last run of the store, as
  // openLineForAppend makes it, for a segment at `column`.
  VORNIK_INLINE bool openLine(std::uint32_t column, ModelErrorKind& error) {
    if (line_ >= kMaxGeneratedLines) {
      beyondLineLimit_ = true;
      error = ModelErrorKind::ValueTooLarge;
      return false;
    }
    closeLine();
    open_ = nullptr;
    const auto line = static_cast<std::size_t>(line_);
    std::vector<GeneratedLine>& lines = map_.lines;
    if (line >= lines.size()) {
      // A line after every line of the map: its run starts at the cursor,
      // and it is sorted so far.
      const auto first = static_cast<std::uint32_t>(written());
      if (line == lines.size()) {
        lines.push_back(GeneratedLine{first, 0, 0, true});
      } else {
        lines.resize(line + 1);
        lines.back().first = first;
      }
      open_ = &lines.back();
      unsorted_ = false;
    } else {
      // A line that the map holds already (a second decoding into it): its
      // run moves to the end of the store, which holds only what was written
      // meanwhile. Its order so far, and that of this segment after its last
      // one.
      store_.resize(written());
      roomOpen_ = false;
      open_ = &map_.openLineForAppend(line);
      openRoom();
      unsorted_ = !open_->isSorted || open_->lastColumn > column;
    }
    openLine_ = line_;
    openedAt_ = out_;
    return true;
  }

  // More room when the cursor reached the store's capacity: twice the
  // capacity, as a push_back takes; refused at kMaxSegments.
  VORNIK_INLINE bool grow(ModelErrorKind& error) {
    const std::size_t size = written();
    if (size >= kMaxSegments) {
      error = ModelErrorKind::ValueTooLarge;
      return false;
    }
    store_.resize(size);
    roomOpen_ = false;
    store_.reserve(std::max<std::size_t>(2 * size, 1));
    openRoom();
    return true;
  }

  SourceMap& map_;
  SegmentStore& store_;
  const std::uint32_t* sourceIndex_;  // the input's source i -> its index in the map
  std::uint64_t sourceCount_;
  const std::uint32_t* nameIndex_;  // the input's name i -> its index in the map
  std::uint64_t nameCount_;
  std::int64_t line_;
  std::int64_t source_ = 0, originalLine_ = 0, originalColumn_ = 0, name_ = 0;
  Segment* out_ = nullptr;          // the cursor
  Segment* room_ = nullptr;         // where the cursor stops for makeRoom
  Segment* capacityEnd_ = nullptr;  // the end of the store's capacity (or kMaxSegments)
  GeneratedLine* open_ = nullptr;   // the line appended to; `lines` changes only in openLine
  Segment* openedAt_ = nullptr;     // the cursor when it opened
  std::int64_t openLine_ = std::numeric_limits<std::int64_t>::min();  // no line
  bool unsorted_ = false;                                             // the open line is known not to be sorted
  bool roomOpen_ = false;  // the store is sized to its capacity, written up to the cursor
  bool stopped_ = false;
  bool beyondLineLimit_ = false;
  ModelErrorKind faultKind_ = ModelErrorKind::VlqInvalidDigit;
  std::size_t faultOffset_ = 0;
};

// The input's sources, names and contents enter the map's tables; the
// translations of the input's indices are returned.
ModelStatus addTables(SourceMap& map, std::span<const Text> sources, std::span<const Text> sourcesContent,
                      std::span<const Text> names, std::vector<std::uint32_t>& sourceIndex,
                      std::vector<std::uint32_t>& nameIndex) {
  // The tables take room for what they are given, no more: a small map's
  // first growth would otherwise take room for eight entries.
  sourceIndex.reserve(sources.size());
  map.sources.reserve(map.sources.size() + sources.size());
  for (const Text& source : sources) sourceIndex.push_back(internSource(map, source));

  nameIndex.reserve(names.size());
  map.names.reserve(map.names.size() + names.size());
  for (const Text& name : names) nameIndex.push_back(internName(map, name));

  for (std::size_t i = 0; i < sourcesContent.size() && i < sources.size(); ++i) {
    if (ModelStatus status = setSourceContent(map, sourceIndex[i], sourcesContent[i]); !status) return status;
  }
  return {};
}

// Reads the mappings text from left to right in one pass, every segment going
// straight to the end of the map's store.
ModelStatus decodeSequentially(SourceMap& map, std::string_view mappings, const std::vector<std::uint32_t>& sourceIndex,
                               const std::vector<std::uint32_t>& nameIndex, std::int64_t lineOffset,
                               std::int64_t columnOffset) {
  // A segment takes at least two bytes of text with its separator; most take
  // five or more.
  map.segmentStore.reserve(map.segmentStore.size() + mappings.size() / 5 + 1);
  StoreSink sink(map, sourceIndex, nameIndex, lineOffset);
  mappings_walk::walkMappings(mappings, columnOffset, columnOffset, sink);
  sink.finish();
  return sink.status(mappings);
}

}  // namespace

ModelStatus decodeMappings(SourceMap& map, std::string_view mappings, std::span<const Text> sources,
                           std::span<const Text> sourcesContent, std::span<const Text> names, std::int64_t lineOffset,
                           std::int64_t columnOffset) {
  std::vector<std::uint32_t> sourceIndex, nameIndex;
  if (ModelStatus status = addTables(map, sources, sourcesContent, names, sourceIndex, nameIndex); !status)
    return status;
  return decodeSequentially(map, mappings, sourceIndex, nameIndex, lineOffset, columnOffset);
}

ModelStatus decodeMappingsInPieces(SourceMap& map, std::string_view mappings, std::span<const Text> sources,
                                   std::span<const Text> sourcesContent, std::span<const Text> names,
                                   std::int64_t lineOffset, std::int64_t columnOffset, const Pieces& work) {
  std::vector<std::uint32_t> sourceIndex, nameIndex;
  if (work.count < 2 || !map.lines.empty() || !map.segmentStore.empty()) {
    if (ModelStatus status = addTables(map, sources, sourcesContent, names, sourceIndex, nameIndex); !status)
      return status;
    return decodeSequentially(map, mappings, sourceIndex, nameIndex, lineOffset, columnOffset);
  }
  // The tables (a map's names can take a millisecond) fill beside the walk,
  // which needs none of them.
  ModelStatus tables;
  const bool placed = decodeInPieces(map, mappings, sourceIndex, nameIndex, lineOffset, columnOffset, work, [&] {
    tables = addTables(map, sources, sourcesContent, names, sourceIndex, nameIndex);
  });
  if (!placed || !tables) {
    map.lines.clear();
    map.segmentStore.clear();
  }
  if (!tables) return tables;
  if (!placed) return decodeSequentially(map, mappings, sourceIndex, nameIndex, lineOffset, columnOffset);
  return {};
}

ModelStatus decodeMappingsIndexed(SourceMap& map, std::string_view mappings, std::uint32_t sourceCount,
                                  std::uint32_t nameCount, const Pieces& pieces) {
  // The translations of the other entry points, each index to itself.
  std::vector<std::uint32_t> sourceIndex(sourceCount), nameIndex(nameCount);
  std::iota(sourceIndex.begin(), sourceIndex.end(), 0u);
  std::iota(nameIndex.begin(), nameIndex.end(), 0u);
  if (pieces.count >= 2 && decodeInPieces(map, mappings, sourceIndex, nameIndex, 0, 0, pieces)) return {};
  map.lines.clear();
  map.segmentStore.clear();
  return decodeSequentially(map, mappings, sourceIndex, nameIndex, 0, 0);
}

}  // namespace vornik
