#include "merge/merge_map_texts.h"

#include <algorithm>
#include <memory>

#include "merge/chain_maps.h"
#include "merge/decode_vlq_maps.h"
#include "merge/parse_vlq_maps.h"
#include "merge/phase_times.h"
#include "merge/vlq_map_view.h"

namespace vornik {
namespace {

// Steps 2 to 5 of a merge: views, decoding, chaining.
Result<SourceMap, MapError> mergeRecords(Result<std::vector<VlqMap>, MapError> records, WorkPool* pool) {
  if (!records) return std::move(records).error();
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

bool worthThePool(const std::vector<InputText>& texts) {
  std::size_t bytes = 0;
  for (const InputText& text : texts) bytes += text.size();
  return texts.size() >= 2 && bytes >= kPoolThresholdBytes;
}

}  // namespace

Result<SourceMap, MapError> mergeMapTexts(std::vector<InputText> texts, WorkPool* pool) {
  if (texts.empty()) return MapError{MapErrorKind::Internal, "no source maps to merge"};
  auto records = [&] {
    VORNIK_PHASE(parse);
    return parseVlqMaps(texts, pool);
  }();
  texts.clear();
  return mergeRecords(std::move(records), pool);
}

Result<SourceMap, MapError> mergeMapTexts(std::vector<InputText> texts, WorkPool& pool) {
  return mergeMapTexts(std::move(texts), &pool);
}

Result<SourceMap, MapError> mergeMapTexts(std::vector<InputText> texts) {
  // Waking the pool's threads costs more than reading and decoding a few
  // hundred kilobytes, so small merges stay on the calling thread. The process
  // pool is made by the first merge that needs it.
  const bool usePool = worthThePool(texts);
  return mergeMapTexts(std::move(texts), usePool ? &WorkPool::process() : nullptr);
}

// A text being read on the pool; the task owns it and fills `result`.
struct EarlyRead {
  std::size_t index;
  InputText text;
  std::optional<Result<VlqMap, ReadError>> result;
};

struct TextsAsTheyCome::State {
  std::size_t count;
  std::vector<InputText> texts;  // the texts not read early; read early: empty
  std::vector<std::shared_ptr<EarlyRead>> early;
  std::optional<PoolTasks> reads;  // made by the first text read early
};

TextsAsTheyCome::TextsAsTheyCome(std::size_t count) : state_(std::make_unique<State>()) {
  state_->count = count;
  // A length from JavaScript may be anything; room is made as texts come.
  state_->texts.reserve(std::min<std::size_t>(count, 4096));
}

TextsAsTheyCome::~TextsAsTheyCome() {
  if (state_) state_->reads.reset();
}

void TextsAsTheyCome::add(InputText text) {
  State& s = *state_;
  // A single text is read on the calling thread, like any small one.
  if (s.count < 2 || text.size() < kEarlyReadBytes) {
    s.texts.push_back(std::move(text));
    return;
  }
  auto read = std::make_shared<EarlyRead>(EarlyRead{s.texts.size(), std::move(text), std::nullopt});
  s.texts.emplace_back();
  s.early.push_back(read);
  if (!s.reads) s.reads.emplace(WorkPool::process());
  s.reads->start([read] {
    read->result.emplace(readVlqMap(read->text));
    read->text = InputText();
  });
}

Result<SourceMap, MapError> TextsAsTheyCome::merge() {
  State& s = *state_;
  if (s.texts.empty()) return MapError{MapErrorKind::Internal, "no source maps to merge"};
  const bool readEarly = s.reads.has_value();
  WorkPool* pool = readEarly || worthThePool(s.texts) ? &WorkPool::process() : nullptr;
  auto records = [&] {
    VORNIK_PHASE(parse);
    ReadResults results(s.texts.size());
    if (readEarly) {
      s.reads.reset();  // waits for the reads
      for (const std::shared_ptr<EarlyRead>& read : s.early) results[read->index] = std::move(read->result);
      s.early.clear();
    }
    return finishReading(s.texts, results, pool);
  }();
  s.texts.clear();
  return mergeRecords(std::move(records), pool);
}

}  // namespace vornik
