#pragma once
// What a merge can be asked for beyond the chain itself, and what it then
// gives besides the merged map. Everything is off by default, and a merge
// with the defaults gives exactly the map of the chain.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

// "WrongOrder", "SeveralSources".
const char* mergeWarningCode(MergeWarningKind kind) noexcept;
// What the warning means, in a sentence that names the input by its index.
std::string mergeWarningMessage(const MergeWarning& warning);

struct MergedMap {
  SourceMap map;
  std::vector<std::uint32_t> ignoreList;  // indices into map.sources, ascending
  std::vector<MergeWarning> warnings;
};

}  // namespace vornik
