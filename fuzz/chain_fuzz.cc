// Chains the decoded maps of up to four texts (split at each "\n====\n", as
// for the merge target) step by step two ways and compares them: chainThrough
// in one pass, and its steps as the pool runs them (prepareChain, the earlier
// map's lines sorted, the later map's store rewritten in runs), here with
// runs of 1 to 4 segments taken last first. Both must give the same error, or
// the same rewritten map and, once all its lines are sorted, the same earlier
// map.
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "merge/decode_vlq_maps.h"
#include "merge/parse_vlq_maps.h"
#include "merge/vlq_map_view.h"
#include "model/chain_through.h"
#include "model/mapping_line.h"

#include "fuzz_texts.h"

using namespace vornik;

namespace {

using fuzzing::splitTexts;

// The steps of chainThrough in the order a pool may run them, the error of
// the earliest failing run winning, as the pool's chaining reports it. A
// decoded map's lines fill its store in line order.
ModelStatus chainInRanges(SourceMap& later, SourceMap& earlier, std::size_t seed) {
  ChainTranslation translation;
  if (ModelStatus status = prepareChain(later, earlier, translation); !status) return status;
  for (std::size_t l = earlier.lines.size(); l-- > 0;) sortSegments(earlier, l);

  const std::span<Segment> store(later.segmentStore);
  std::vector<std::size_t> bounds{0};
  while (bounds.back() < store.size()) {
    bounds.push_back(std::min(store.size(), bounds.back() + 1 + seed % 4));
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
  }
  std::vector<ModelStatus> results(bounds.size() - 1);
  for (std::size_t k = results.size(); k-- > 0;) {
    results[k] = rewriteChainedSegments(store.subspan(bounds[k], bounds[k + 1] - bounds[k]), earlier, translation);
  }
  for (ModelStatus& result : results) {
    if (!result) return std::move(result);
  }
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<InputText> texts = splitTexts(bytes);
  if (texts.size() < 2) return 0;
  ReadResults results(texts.size());
  auto records = parseVlqMaps(texts, results, Parallelism());
  if (!records) return 0;
  std::vector<VlqMapView> views = makeViews(records.value());
  auto decoded = decodeVlqMaps(views, Parallelism());
  if (!decoded) return 0;
  std::vector<SourceMap>& maps = decoded.value();

  std::size_t seed = std::hash<std::string_view>{}(bytes);
  SourceMap current = std::move(maps.back());
  for (std::size_t i = maps.size() - 1; i-- > 0;) {
    SourceMap later = maps[i].deepCopy();
    SourceMap earlier = current.deepCopy();
    const ModelStatus onePass = chainThrough(later, earlier);

    SourceMap laterInRanges = maps[i].deepCopy();
    SourceMap earlierInRanges = current.deepCopy();
    const ModelStatus inRanges = chainInRanges(laterInRanges, earlierInRanges, seed++);

    if (onePass != inRanges) std::abort();
    if (!onePass) return 0;
    // chainThrough sorts only the lines its lookups reach.
    for (std::size_t l = 0; l < earlier.lines.size(); ++l) sortSegments(earlier, l);
    if (!(later == laterInRanges) || !(earlier == earlierInRanges)) std::abort();
    current = std::move(later);
  }
  return 0;
}
