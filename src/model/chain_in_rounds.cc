#include "model/chain_in_rounds.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "base/lowest_failure.h"
#include "model/chain_through.h"
#include "model/source_path.h"

namespace vornik {
namespace {

// Counts the paths that stand at each slot, with the number of them below a
// slot in O(log n) (a Fenwick tree).
class SlotCounts {
 public:
  explicit SlotCounts(std::size_t slots) : counts_(slots + 1, 0) {}
  void add(std::size_t slot, int change) {
    for (std::size_t i = slot + 1; i < counts_.size(); i += i & (~i + 1)) counts_[i] += change;
  }
  // The paths at slots below `slot`.
  std::uint32_t below(std::size_t slot) const {
    int count = 0;
    for (std::size_t i = slot; i > 0; i -= i & (~i + 1)) count += counts_[i];
    return static_cast<std::uint32_t>(count);
  }

 private:
  std::vector<int> counts_;
};

// The contents that chaining `maps` one step after another leaves in the
// result, worked out on the source paths alone. A step takes the earlier
// map's content entries into the later map, each at the index its path gets
// in the later map's table, which grows by the earlier map's new paths in
// their order; the later map's contents are padded with null ones up to each
// index (with rules.keepKnownContents a null entry taken leaves a known one of
// the later map). Paths are their own stored form, so a table holds each text
// once.
//
// Worked out from the last map back in time linear in the paths but for a
// logarithm, where redoing each step would cost the length of the table so
// far at every step. The table of the chain from map i on is its paths in
// the order of their slots: map i's own paths take new slots below all
// others, in their order, and leave the slots they had. The entries a step
// takes are a prefix of the earlier table (its contents' length); of them,
// map i's own paths land at their own indices and the others right after
// map i's paths, in their order, which gives the new length. A path keeps the
// content it had while it stays in that prefix, which it then never leaves.
std::vector<Text> chainContents(const std::vector<std::optional<SourceMap>>& maps) {
  // Every path of the chain by a number of its own.
  std::unordered_map<std::string_view, std::uint32_t> ids;
  std::vector<std::vector<std::uint32_t>> tables(maps.size());
  std::size_t slotCount = 0;
  for (std::size_t i = 0; i < maps.size(); ++i) {
    for (const Text& path : maps[i]->sources.entries()) {
      tables[i].push_back(ids.try_emplace(path.view(), static_cast<std::uint32_t>(ids.size())).first->second);
    }
    slotCount += tables[i].size();
  }
  constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);
  std::vector<std::size_t> slotOf(ids.size(), kNoSlot);
  std::vector<std::uint32_t> pathAt(slotCount, kNoIndex);
  std::vector<const Text*> content(ids.size(), nullptr);  // null: padding
  SlotCounts counts(slotCount);
  std::size_t lowest = slotCount;  // the lowest slot given so far
  std::size_t length = 0;          // of the contents of the chain so far
  std::vector<bool> taken;         // per own path: an entry the step takes
  // A null content, or padding, leaves a content given before with this rule.
  const bool keepKnown = maps.front()->rules.keepKnownContents;
  const auto isNull = [](const Text* entry) { return entry == nullptr || entry->isNull(); };
  for (std::size_t i = maps.size(); i-- > 0;) {
    const std::vector<std::uint32_t>& own = tables[i];
    const std::vector<Text>& ownContents = maps[i]->sourcesContent;
    taken.assign(own.size(), false);
    std::size_t ownTaken = 0;
    std::size_t lastTaken = 0;
    for (std::size_t k = 0; k < own.size(); ++k) {
      const std::size_t slot = slotOf[own[k]];
      if (slot == kNoSlot || counts.below(slot) >= length) continue;
      taken[k] = true;
      ++ownTaken;
      lastTaken = k;
    }
    // The entries taken that are not map i's land after its paths.
    const std::size_t others = length - ownTaken;
    const std::size_t reach = others > 0 ? own.size() + others : ownTaken > 0 ? lastTaken + 1 : 0;
    const std::size_t newLength = std::max(ownContents.size(), reach);
    lowest -= own.size();
    for (std::size_t k = 0; k < own.size(); ++k) {
      const std::uint32_t path = own[k];
      const Text* ownContent = k < ownContents.size() ? &ownContents[k] : nullptr;
      if (!taken[k] && k < newLength) content[path] = ownContent;
      if (taken[k] && keepKnown && isNull(content[path]) && !isNull(ownContent)) content[path] = ownContent;
      if (slotOf[path] != kNoSlot) {
        counts.add(slotOf[path], -1);
        pathAt[slotOf[path]] = kNoIndex;
      }
      slotOf[path] = lowest + k;
      pathAt[lowest + k] = path;
      counts.add(lowest + k, 1);
    }
    length = newLength;
  }

  std::vector<Text> result;
  result.reserve(length);
  for (std::size_t slot = lowest; slot < slotCount && result.size() < length; ++slot) {
    if (pathAt[slot] == kNoIndex) continue;
    const Text* entry = content[pathAt[slot]];
    result.push_back(entry != nullptr ? *entry : Text::null());
  }
  return result;
}

// One round: chains each map at an even position of `round` through the one
// after it, the pairs through `pairs` (a round of one pair on the calling
// thread), and keeps the results.
ModelStatus chainPairs(std::vector<std::optional<SourceMap>>& maps, std::vector<std::size_t>& round,
                       const ForEachPiece& pairs, const PiecesFor& steps, const ChainOptions& options) {
  const std::size_t count = round.size() / 2;
  LowestFailure<ModelError> failure;
  const PieceBody chainEach = [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end && !failure.skips(k); ++k) {
      SourceMap& later = *maps[round[2 * k]];
      SourceMap& earlier = *maps[round[2 * k + 1]];
      const Pieces pieces = steps(later.segmentCount() + earlier.segmentCount());
      if (ModelStatus status = chainThroughInPieces(later, earlier, pieces, options); !status) {
        failure.record(k, std::move(status).error());
      }
    }
  };
  if (count < 2) {
    onCallingThread(count, chainEach);
  } else {
    pairs(count, chainEach);
  }
  if (std::optional<ModelError> failed = std::move(failure).take()) return std::move(*failed);
  std::vector<std::size_t> next;
  for (std::size_t k = 0; k < round.size(); k += 2) {
    next.push_back(round[k]);
    if (k + 1 < round.size()) maps[round[k + 1]].reset();
  }
  round = std::move(next);
  return {};
}

}  // namespace

bool roundsGiveTheSameMap(const std::vector<std::optional<SourceMap>>& maps) {
  for (const std::optional<SourceMap>& map : maps) {
    if (!map->projectRoot.empty() || map->rules != maps.front()->rules || map->hasRanges()) return false;
    // The contents are worked out by path, which a null source has none of.
    for (const Text& path : map->sources.entries()) {
      if (path.isNull() || !isStoredSourcePath(*map, path.view())) return false;
    }
  }
  return true;
}

// For lines, segments and tables chaining is associative: a result keeps the
// later map's lines, each of its positions resolves through the same segments
// of the maps further down however the steps are grouped, its name comes from
// the last map's segment (with keepNames: from the segment furthest down that
// has one), and its tables gather their entries in the same
// first-seen order, given settled paths. Contents are not: where a step pads
// them with empty entries depends on the grouping. So the contents that one
// step after another gives are worked out first, on the calling thread, from
// the paths and contents alone.
Result<SourceMap, ModelError> chainInRounds(std::vector<std::optional<SourceMap>>& maps, const ForEachPiece& pairs,
                                            const PiecesFor& steps, const ChainOptions& options) {
  std::vector<Text> contents = chainContents(maps);
  std::vector<std::size_t> round(maps.size());
  for (std::size_t i = 0; i < round.size(); ++i) round[i] = i;
  while (round.size() > 1) {
    if (ModelStatus status = chainPairs(maps, round, pairs, steps, options); !status) {
      maps.clear();
      return std::move(status).error();
    }
  }
  SourceMap result = std::move(*maps[0]);
  maps.clear();
  result.sourcesContent = std::move(contents);
  return result;
}

}  // namespace vornik
