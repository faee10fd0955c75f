#pragma once
// What a merge can be asked for beyond the chain itself, and what it then
// gives besides the merged map. Everything is off by default, and a merge
// with the defaults gives exactly the map of the chain.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
};

struct MergeWarning {
  MergeWarningKind kind;
  std::optional<std::size_t> input;  // the input at fault, for SeveralSources
  std::size_t sources = 0;           // how many it lists

  friend bool operator==(const MergeWarning&, const MergeWarning&) = default;
};

// True when `text` is a UUID in its canonical form, as a debugId is written:
// 8, 4, 4, 4 and 12 hexadecimal digits (either case) with "-" between them.
bool isUuid(std::string_view text) noexcept;

// "WrongOrder", "SeveralSources".
const char* mergeWarningCode(MergeWarningKind kind) noexcept;
// What the warning means, in a sentence that names the input by its index.
std::string mergeWarningMessage(const MergeWarning& warning);

struct MergedMap {
  SourceMap map;
  std::vector<std::uint32_t> ignoreList;  // indices into map.sources, ascending
  std::vector<MergeWarning> warnings;
  std::optional<Text> debugId = {};  // element 0's, with carryDebugId
};

}  // namespace vornik
