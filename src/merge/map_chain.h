#pragma once
// MapChain: the merge of the maps of a build chain, given as JSON texts from
// the last transformation (element 0) back to the first, into one map; and
// MergedMap, what a merge gives.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/parallelism.h"
#include "base/result.h"
#include "format/input_text.h"
#include "format/map_error.h"
#include "merge/merge_options.h"
#include "model/source_map.h"
#include "model/text.h"

namespace vornik {

// A merge's result: the merged map and what the options ask to write beside it.
struct MergedMap {
  SourceMap map;
  std::optional<Text> file = {};               // the document's `file`, as the caller asks
  std::vector<std::uint32_t> ignoreList = {};  // indices into map.sources, ascending
  std::optional<Text> debugId = {};            // element 0's with carryDebugId, or as the caller asks
  bool nullContents = false;                   // null sources and contents are written as null

  // An independent copy.
  MergedMap deepCopy() const { return MergedMap{map.deepCopy(), file, ignoreList, debugId, nullContents}; }
  // Native memory held: the map's and what the extras hold.
  std::size_t memoryBytes() const noexcept {
    return map.memoryBytes() + (file ? file->size() : 0) + ignoreList.capacity() * sizeof(std::uint32_t) +
           (debugId ? debugId->size() : 0);
  }
};

// What a merge run in steps (MapChain::proceed) waits for.
enum class MergeWait : std::uint8_t {
  /// Nothing: a step is done and the next may run (proceed was asked for one).
  Work,
  /// Warnings were found: takeWarnings(), hand them on, then proceed.
  Warnings,
  /// The maps of the sources of sourcesToLoad(): giveMap() each, then proceed.
  Maps,
  /// The merge is over: takeResult().
  Done,
};

// The texts arrive one at a time on the calling thread (the binding copies
// them out of JavaScript one by one): each large text starts being read on
// the pool as soon as it is added, while the caller fetches the next one.
// Then merge() reads and decodes the texts on the pool where `parallelism`
// sends the work there (a single text and a small merge stay on the calling
// thread), chains the maps, merges the tree below them when the options ask
// for one, and does what the options ask of the result as a whole.
//
// merge() runs the steps below one after another and answers what they wait
// for from its MergeCalls; a caller that answers them itself, on another
// thread than the one that does the work, or a turn of its event loop later,
// calls them in its place. Each step may run on any thread, one at a time.
class MapChain {
 public:
  explicit MapChain(const Parallelism& parallelism, MergeOptions options = {});
  ~MapChain();  // waits for reads still running (a merge given up)
  MapChain(const MapChain&) = delete;
  MapChain& operator=(const MapChain&) = delete;

  // Sets the number of texts to come, before the first is added.
  void expect(std::size_t count);
  // Adds the next text, at most `count` of them.
  void add(InputText text);
  // Merges the texts added. Warnings go to `calls` as they are found (none
  // without it); a tree's maps come from calls->load. When `calls` ends the
  // merge, fails with kEndedByCaller.
  Result<MergedMap, MapError> merge(MergeCalls* calls = nullptr);

  // The merge in steps, once the texts are added: runs steps until the merge
  // waits for its caller, or after one step with `oneStep`. The steps: read
  // the texts, decode them, chain the maps, then (with a tree) each level of
  // the tree, the tree's merge, and what the options ask of the result.
  MergeWait proceed(bool oneStep = false);
  // The warnings found since the last call, in the order found.
  std::vector<MergeWarning> takeWarnings();
  // The sources whose maps the merge waits for (MergeWait::Maps): a level of
  // the tree, in order.
  std::span<const SourceRequest> sourcesToLoad() const noexcept;
  // The map of sourcesToLoad()[index], or none, for index 0, 1, ... in turn.
  // A failure (a map beyond the tree's limits) ends the merge.
  std::optional<MapError> giveMap(std::size_t index, std::optional<InputText> text);
  // The result, once the merge is over (MergeWait::Done).
  Result<MergedMap, MapError> takeResult();
  // From any thread: the step under way stops at its next piece, and the
  // merge ends with kStopped.
  void stop() noexcept;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vornik
