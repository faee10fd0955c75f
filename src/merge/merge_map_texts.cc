#include "merge/merge_map_texts.h"

#include "merge/chain_maps.h"
#include "merge/decode_vlq_maps.h"
#include "merge/parse_vlq_maps.h"
#include "merge/phase_times.h"
#include "merge/vlq_map_view.h"

namespace vornik {

Result<SourceMap, MapError> mergeMapTexts(std::vector<InputText> texts, WorkPool* pool) {
  if (texts.empty()) return MapError{MapErrorKind::Internal, "no source maps to merge"};

  auto records = [&] {
    VORNIK_PHASE(parse);
    return parseVlqMaps(texts, pool);
  }();
  if (!records) return std::move(records).error();
  texts.clear();

  const std::vector<VlqMapView> views = makeViews(records.value());
  auto decoded = [&] {
    VORNIK_PHASE(decode);
    return decodeVlqMaps(views, pool);
  }();
  if (!decoded) return std::move(decoded).error();

  std::vector<std::optional<SourceMap>> slots;
  slots.reserve(decoded.value().size());
  for (SourceMap& map : decoded.value()) slots.emplace_back(std::move(map));
  VORNIK_PHASE(chain);
  return chainMaps(slots, pool);
}

Result<SourceMap, MapError> mergeMapTexts(std::vector<InputText> texts, WorkPool& pool) {
  return mergeMapTexts(std::move(texts), &pool);
}

Result<SourceMap, MapError> mergeMapTexts(std::vector<InputText> texts) {
  // Waking the pool's threads costs more than reading and decoding a few
  // hundred kilobytes, so small merges stay on the calling thread. The process
  // pool is made by the first merge that needs it.
  std::size_t bytes = 0;
  for (const InputText& text : texts) bytes += text.size();
  const bool usePool = texts.size() >= 2 && bytes >= kPoolThresholdBytes;
  return mergeMapTexts(std::move(texts), usePool ? &WorkPool::process() : nullptr);
}

}  // namespace vornik
