#include "model/decode_mappings.h"

#include <algorithm>
#include <limits>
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

// The sink of the walk that decodes in one pass: every value is checked as
// it is read, and every segment goes straight to the end of the map's store.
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
        line_(lineOffset) {}

  VORNIK_INLINE void nextLine() noexcept {
    // Counting stops at the largest value rather than overflow; such a line
    // is far beyond the limit anyway.
    if (line_ < std::numeric_limits<std::int64_t>::max()) ++line_;
  }

  VORNIK_INLINE bool moveColumn(std::int64_t& column, std::int64_t delta, ModelErrorKind& error) noexcept {
    return mappings_walk::addDelta(column, delta, error);
  }

  VORNIK_INLINE bool add(Field field, std::int64_t delta, ModelErrorKind& error) noexcept {
    switch (field) {
      case Field::Source: return mappings_walk::addDelta(source_, delta, error);
      case Field::OriginalLine: return mappings_walk::addDelta(originalLine_, delta, error);
      case Field::OriginalColumn: return mappings_walk::addDelta(originalColumn_, delta, error);
      case Field::Name: return mappings_walk::addDelta(name_, delta, error);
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
    Segment segment = Segment::columnOnly(column);
    if (fields >= 4) {
      segment.source = sourceIndex_[static_cast<std::size_t>(source_)];
      segment.originalLine = static_cast<std::uint32_t>(originalLine_);
      segment.originalColumn = static_cast<std::uint32_t>(originalColumn_);
      if (fields == 5) segment.name = nameIndex_[static_cast<std::size_t>(name_)];
    }
    if (line_ < 0) return true;  // read and validated, but before the first line
    if (line_ >= kMaxGeneratedLines) {
      beyondLineLimit_ = true;
      error = ModelErrorKind::ValueTooLarge;
      return false;
    }
    if (line_ != openLine_) {
      open_ = &map_.openLineForAppend(static_cast<std::size_t>(line_));
      openLine_ = line_;
    }
    if (store_.size() >= kMaxSegments) {
      error = ModelErrorKind::ValueTooLarge;
      return false;
    }
    if (open_->isSorted && open_->lastColumn > column) open_->isSorted = false;
    store_.push_back(segment);
    open_->lastColumn = column;
    ++open_->count;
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

  // Success, or the error of where the walk of `mappings` stopped, its line
  // counted from the text (the ";" before it).
  ModelStatus status(std::string_view mappings) const {
    if (!stopped_) return {};
    std::optional<std::string> detail;
    if (beyondLineLimit_) detail = lineLimitDetail(line_);
    const auto line = static_cast<std::size_t>(std::count(mappings.begin(), mappings.begin() + faultOffset_, ';'));
    return ModelError{faultKind_, std::move(detail), MappingsPosition{faultOffset_, line}};
  }

 private:
  SourceMap& map_;
  SegmentStore& store_;
  const std::uint32_t* sourceIndex_;  // the input's source i -> its index in the map
  std::uint64_t sourceCount_;
  const std::uint32_t* nameIndex_;  // the input's name i -> its index in the map
  std::uint64_t nameCount_;
  std::int64_t line_;
  std::int64_t source_ = 0, originalLine_ = 0, originalColumn_ = 0, name_ = 0;
  GeneratedLine* open_ = nullptr;  // the line appended to; `lines` changes only in openLineForAppend
  std::int64_t openLine_ = -1;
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

}  // namespace vornik
