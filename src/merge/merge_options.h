#pragma once
// What a merge can be asked for beyond the chain itself, what it asks of its
// caller while it runs, and the warnings it gives. Everything is off by
// default, and a merge with the defaults gives exactly the map of the chain.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "format/input_text.h"
#include "format/vlq_map.h"
#include "model/source_map.h"

namespace vornik {

struct MergeOptions {
  // A chained segment keeps the name that its own map gave it where the map
  // further down gives it none.
  bool keepNames = false;
  // The result's tables keep only the sources (with their contents) and the
  // names that some segment refers to.
  bool dropUnreferenced = false;
  // The inputs' ignore lists are read, carried along the chain to the sources
  // they lead to, and given with the result.
  bool ignoreList = false;
  // The checks of MergeWarning are made.
  bool warnings = false;
  // The sources of the chain's result are offered to MergeCalls::load, then
  // the sources of each map it gives, and each map is merged in place of its
  // source (a tree).
  bool tree = false;
  // In a tree, the most maps a path from the chain's result down may go
  // through, and the most maps that may be loaded: each ends a tree that
  // runs away with a failure naming the source and the limit.
  std::size_t maxDepth = 256;
  std::size_t maxMaps = 100000;
  // Each input's "sourceRoot" is joined to its sources (joinSourceRoot)
  // before any other rule applies to them.
  bool sourceRoot = false;
  // Sources are stored as the maps give them (TableRules::keepPaths), and a
  // tree's sources resolved against their importers in that form.
  bool keepPaths = false;
  // A null source stays null, and a null content leaves a known one
  // (TableRules::keepKnownContents); the document writes them as null.
  bool nullContents = false;
  // The "debugId" of element 0 is carried to the result.
  bool carryDebugId = false;
  // The inputs' "rangeMappings" are read: their range segments are honoured
  // by the chain and kept in the result where they stay ranges.
  bool rangeMappings = false;

  // How the decoded maps take their texts.
  TableRules tableRules() const noexcept { return TableRules{keepPaths, nullContents}; }
  // What the reader reads of each input (of element 0 with `first`).
  ReadOptions readOptions(bool first = false) const noexcept {
    return ReadOptions{ignoreList, sourceRoot, first && carryDebugId, rangeMappings};
  }
};

enum class MergeWarningKind : std::uint8_t {
  /// The inputs have segments with an original position, the result none:
  /// most likely the maps were given in the wrong order.
  WrongOrder,
  /// An input before the last lists several sources: each of its segments is
  /// looked up in the next map whatever source it names.
  SeveralSources,
  /// A column or line of the result is 2^31 or more: it is written as a VLQ
  /// that other readers, which keep VLQs in 32-bit integers, decode as
  /// another number.
  LargePosition,
  /// An ignore list (with MergeOptions::ignoreList) names an index past the
  /// sources of its map: the entry is dropped.
  StaleIgnoreList,
};

// The value of a segment that a LargePosition warning is about.
enum class SegmentField : std::uint8_t { GeneratedColumn, OriginalLine, OriginalColumn };

struct MergeWarning {
  MergeWarningKind kind;
  // The input at fault: for SeveralSources, StaleIgnoreList, and for a large
  // generated column (input 0) or original position (the last input, but in
  // a tree, where it may come from any map).
  std::optional<std::size_t> input;
  std::size_t sources = 0;  // how many sources it lists (SeveralSources, StaleIgnoreList)
  // StaleIgnoreList in a tree: instead of an input, the source whose loaded
  // map is at fault. Empty for none.
  std::string source = {};
  // LargePosition: the generated line and column of the first such segment
  // of the result, which of its values is large, and that value;
  // StaleIgnoreList: the first entry dropped, in `value`. In both, how many
  // there are in all (segments, or entries of that map). WrongOrder told of
  // maps that fit the other way round: how many segments of input 0 have an
  // original position (`count`) and how many of them keep one (`value`);
  // count 0 when none of the result's segments has one.
  std::uint32_t line = 0;
  std::uint32_t column = 0;
  SegmentField field = SegmentField::GeneratedColumn;
  std::uint32_t value = 0;
  std::size_t count = 1;

  friend bool operator==(const MergeWarning&, const MergeWarning&) = default;
};

// True when `text` is a UUID in its canonical form, as a debugId is written:
// 8, 4, 4, 4 and 12 hexadecimal digits (either case) with "-" between them.
bool isUuid(std::string_view text) noexcept;

// "WrongOrder", "SeveralSources", "LargePosition", "StaleIgnoreList".
const char* mergeWarningCode(MergeWarningKind kind) noexcept;
// What the warning means, in a sentence that names the input by its index.
std::string mergeWarningMessage(const MergeWarning& warning);

// A source offered to MergeCalls::load: its stored path, the path of the
// source whose map named it (none for a source of the chain's result) and its
// depth (0 for those).
struct SourceRequest {
  std::string path;
  std::optional<std::string> importer;
  std::size_t depth = 0;
};

// What a merge asks of its caller while it runs, on the calling thread. A
// call that answers false ends the merge, which then fails with
// kEndedByCaller; the caller keeps why.
class MergeCalls {
 public:
  // The JSON text of the map of the source `request` names, put into `text`,
  // or nothing when it has none. Each path is offered once, breadth first:
  // the chain's sources in their order, then the sources of each map given,
  // in the order of those maps and of their lists. An empty path is never
  // offered.
  virtual bool load(const SourceRequest& request, std::optional<InputText>& text) = 0;
  // A warning of the merge (with MergeOptions::warnings), as it is found.
  virtual bool warn(const MergeWarning& warning) = 0;

 protected:
  ~MergeCalls() = default;
};

// The detail of the error of a merge that its caller ended.
inline constexpr const char* kEndedByCaller = "the merge was ended by its caller";
// The detail of the error of a merge stopped by its StopFlag.
inline constexpr const char* kStopped = "the merge was stopped";

}  // namespace vornik
