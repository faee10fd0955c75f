#include "model/chain_in_rounds.h"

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

// The contents that chaining `maps` one step after another leaves in the
// result, worked out on the source paths alone. A step takes the earlier
// map's content entries into the later map, each at the index its path gets
// in the later map's table, which grows by the earlier map's new paths in
// their order; the later map's contents are padded with empty ones up to each
// index. Paths are their own stored form, so a table holds each text once.
std::vector<Text> chainContents(const std::vector<std::optional<SourceMap>>& maps) {
  // Every path of the chain by a number of its own.
  std::unordered_map<std::string_view, std::uint32_t> ids;
  std::vector<std::vector<std::uint32_t>> tables(maps.size());
  for (std::size_t i = 0; i < maps.size(); ++i) {
    for (const Text& path : maps[i]->sources.entries()) {
      tables[i].push_back(ids.try_emplace(path.view(), static_cast<std::uint32_t>(ids.size())).first->second);
    }
  }
  // A null content, or padding, leaves a content given before with this rule.
  const bool keepKnown = maps.front()->rules.keepKnownContents;
  const auto isNull = [](const Text* content) { return content == nullptr || content->isNull(); };
  const auto contentsOf = [&](std::size_t i) {
    std::vector<const Text*> contents;  // null: padding
    for (const Text& content : maps[i]->sourcesContent) contents.push_back(&content);
    return contents;
  };

  // The chain of the maps from i on: its table of paths and its contents.
  std::vector<std::uint32_t> table = tables.back();
  std::vector<const Text*> contents = contentsOf(maps.size() - 1);
  std::vector<std::uint32_t> at(ids.size(), kNoIndex);  // a path's index in the table being built
  for (std::size_t i = maps.size() - 1; i-- > 0;) {
    std::vector<std::uint32_t> later = tables[i];
    for (std::size_t k = 0; k < later.size(); ++k) at[later[k]] = static_cast<std::uint32_t>(k);
    std::vector<std::uint32_t> translation;
    translation.reserve(table.size());
    for (std::uint32_t path : table) {
      if (at[path] == kNoIndex) {
        at[path] = static_cast<std::uint32_t>(later.size());
        later.push_back(path);
      }
      translation.push_back(at[path]);
    }
    std::vector<const Text*> laterContents = contentsOf(i);
    for (std::size_t j = 0; j < contents.size(); ++j) {
      if (translation[j] >= laterContents.size()) laterContents.resize(translation[j] + 1, nullptr);
      const Text*& kept = laterContents[translation[j]];
      if (keepKnown && isNull(contents[j]) && !isNull(kept)) continue;
      kept = contents[j];
    }
    for (std::uint32_t path : later) at[path] = kNoIndex;
    table = std::move(later);
    contents = std::move(laterContents);
  }

  std::vector<Text> result;
  result.reserve(contents.size());
  for (const Text* content : contents) result.push_back(content != nullptr ? *content : Text::null());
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
