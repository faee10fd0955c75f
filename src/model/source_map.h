#pragma once
// SourceMap: one source map in memory, organised by generated line.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/generated_line.h"
#include "model/model_error.h"
#include "model/segment.h"
#include "model/text.h"
#include "model/text_table.h"

namespace vornik {

// How texts enter a map's tables. Every rule is off in a map made plainly.
struct TableRules {
  // Sources are stored as the maps give them (keptSourcePath) instead of in
  // their normalised form (storedSourcePath).
  bool keepPaths = false;
  // A null content (Text::null) leaves a content stored before as it is,
  // instead of replacing it.
  bool keepKnownContents = false;

  friend bool operator==(const TableRules&, const TableRules&) = default;
};

struct SourceMap {
  SourceMap() = default;
  explicit SourceMap(std::string_view root) : projectRoot(root) {}

  // Copying is explicit (deepCopy); moving hands the whole map over.
  SourceMap(SourceMap&&) noexcept = default;
  SourceMap& operator=(SourceMap&&) noexcept = default;
  SourceMap(const SourceMap&) = delete;
  SourceMap& operator=(const SourceMap&) = delete;

  // An independent copy: its own tables, lines, segments and flags. Texts are
  // immutable and shared between the two.
  SourceMap deepCopy() const;

  std::string projectRoot;           // base for making absolute source paths relative
  TableRules rules;                  // how sources and contents enter the tables
  TextTable sources;                 // stored source paths, each once
  std::vector<Text> sourcesContent;  // content of source i at i; never longer than `sources`
  TextTable names;                   // original names, each once
  std::vector<GeneratedLine> lines;  // index n is generated line n
  SegmentStore segmentStore;         // every line's segments, each line's run contiguous
  // Which segments are range segments (ECMA-426's range mappings proposal): 1
  // at the store index of each. Empty in a map without any; otherwise as long
  // as the store. One byte each, so that lines sorted on several threads at
  // once write bytes of their own.
  std::vector<std::uint8_t> rangeSegments;

  // The segments of a line of this map, in stored order.
  std::span<Segment> segments(const GeneratedLine& line) noexcept {
    return {segmentStore.data() + line.first, line.count};
  }
  std::span<const Segment> segments(const GeneratedLine& line) const noexcept {
    return {segmentStore.data() + line.first, line.count};
  }
  std::span<Segment> segments(std::size_t line) noexcept { return segments(lines[line]); }
  std::span<const Segment> segments(std::size_t line) const noexcept { return segments(lines[line]); }

  // Appends a segment to line `line`, creating empty lines up to it, and keeps
  // the line's `isSorted` and `lastColumn` up to date; `range` marks it as a
  // range segment.
  void appendSegment(std::size_t line, const Segment& segment, bool range = false);

  // Whether the map has range segments, and whether the segment at store
  // index `at` is one.
  bool hasRanges() const noexcept { return !rangeSegments.empty(); }
  bool isRange(std::size_t at) const noexcept { return at < rangeSegments.size() && rangeSegments[at] != 0; }
  // Marks the segment at store index `at` as a range segment, or as none.
  void markRange(std::size_t at, bool range = true);
  // Makes line `line` the last run of the store, so that appending to it
  // needs no move of other lines' segments. Creates empty lines up to it.
  GeneratedLine& openLineForAppend(std::size_t line);

  // Number of segments over all lines.
  std::size_t segmentCount() const noexcept;
  // Native memory the map holds: its arrays as allocated, its tables and its
  // texts. The host is told this much for each object that keeps the map.
  std::size_t memoryBytes() const noexcept;

  // Equality of projectRoot, rules, tables (null entries where the other's
  // are), and each line's segments, range marks, lastColumn and isSorted (not
  // of where the runs lie in the store), for tests.
  friend bool operator==(const SourceMap& a, const SourceMap& b);
};

// The form in which `path` is stored in the sources of `map`, by its rules
// (see source_path.h), and whether `path` is that form already.
std::string storedSourcePath(const SourceMap& map, std::string_view path);
bool isStoredSourcePath(const SourceMap& map, std::string_view path) noexcept;
// Index of `path` in `sources` in its stored form, adding it when it is not
// there yet. Never fails.
std::uint32_t internSource(SourceMap& map, const Text& path);
// Index of `name` in `names`, adding it when it is not there yet. Never fails.
std::uint32_t internName(SourceMap& map, const Text& name);
// Stores `content` for source `source`, padding `sourcesContent` with null
// texts (written as empty ones unless nulls are asked for) up to it; with
// rules.keepKnownContents a null content leaves one stored before. Fails
// with SourceIndexOutOfRange when there is no such source.
ModelStatus setSourceContent(SourceMap& map, std::uint32_t source, Text content);

}  // namespace vornik
