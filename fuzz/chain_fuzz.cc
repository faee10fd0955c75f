// Chains the decoded maps of up to four texts (split at each "\n====\n", as
// for the merge target) step by step two ways and compares them: chainThrough
// in one pass, and chainThroughInPieces as the pool runs it (the earlier map's
// lines sorted, the later map's store rewritten in runs), here with runs of 1
// to 4 segments taken last first. Both must give the same error, or the same
// rewritten map and, once all its lines are sorted, the same earlier map.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "format/vlq_map.h"
#include "merge/decode_vlq_maps.h"
#include "model/chain_through.h"
#include "model/mapping_line.h"

#include "fuzz_texts.h"

using namespace vornik;

namespace {

using fuzzing::splitTexts;

// Runs the pieces one at a time, last first, as a pool may.
void lastFirst(std::size_t n, const PieceBody& body) {
  for (std::size_t k = n; k-- > 0;) body(k, k + 1);
}

// chainThroughInPieces with runs of 1 to 4 segments, as `seed` chooses.
ModelStatus chainInRuns(SourceMap& later, SourceMap& earlier, std::size_t seed) {
  const std::size_t runs = std::max<std::size_t>(2, later.segmentStore.size() / (1 + seed % 4));
  return chainThroughInPieces(later, earlier, Pieces{lastFirst, runs});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<InputText> texts = splitTexts(bytes);
  if (texts.size() < 2) return 0;
  std::vector<VlqMap> records;
  for (const InputText& text : texts) {
    Result<VlqMap, ReadError> record = readVlqMap(text);
    if (!record) return 0;
    records.push_back(std::move(record).value());
  }
  auto decoded = decodeVlqMaps(records, Parallelism());
  if (!decoded) return 0;
  std::vector<SourceMap>& maps = decoded.value();

  std::size_t seed = std::hash<std::string_view>{}(bytes);
  SourceMap current = std::move(maps.back());
  for (std::size_t i = maps.size() - 1; i-- > 0;) {
    SourceMap later = maps[i].deepCopy();
    SourceMap earlier = current.deepCopy();
    const ModelStatus onePass = chainThrough(later, earlier);

    SourceMap laterInRuns = maps[i].deepCopy();
    SourceMap earlierInRuns = current.deepCopy();
    const ModelStatus inRuns = chainInRuns(laterInRuns, earlierInRuns, seed++);

    if (onePass != inRuns) std::abort();
    if (!onePass) return 0;
    // chainThrough sorts only the lines its lookups reach.
    for (std::size_t l = 0; l < earlier.lines.size(); ++l) sortSegments(earlier, l);
    if (!(later == laterInRuns) || !(earlier == earlierInRuns)) std::abort();
    current = std::move(later);
  }
  return 0;
}
