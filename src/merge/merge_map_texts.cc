#include "merge/merge_map_texts.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "base/phase_times.h"
#include "merge/chain_maps.h"
#include "merge/decode_vlq_maps.h"
#include "merge/parse_vlq_maps.h"
#include "merge/vlq_map_view.h"

namespace vornik {
namespace {

// The merge after reading: views, decoding, chaining.
Result<SourceMap, MapError> mergeRecords(Result<std::vector<VlqMap>, MapError> records,
                                         const Parallelism& parallelism) {
  if (!records) return std::move(records).error();
  std::vector<VlqMapView> views = makeViews(records.value());
  // Only the views hold the mappings texts now, so that decoding lets each go
  // once it is decoded; the records go before the maps are chained.
  for (VlqMap& record : records.value()) record.mappings = Text();
  Result<std::vector<SourceMap>, MapError> decoded = timed(Phase::Decode, decodeVlqMaps, views, parallelism);
  views.clear();
  records = std::vector<VlqMap>();
  if (!decoded) return std::move(decoded).error();

  std::vector<std::optional<SourceMap>> slots;
  slots.reserve(decoded.value().size());
  for (SourceMap& map : decoded.value()) slots.emplace_back(std::move(map));
  return timed(Phase::Chain, chainMaps, slots, parallelism);
}

}  // namespace

Result<SourceMap, MapError> mergeMapTexts(std::vector<InputText> texts, const Parallelism& parallelism) {
  TextsAsTheyCome coming(parallelism);
  coming.expect(texts.size());
  for (InputText& text : texts) coming.add(std::move(text));
  texts.clear();
  return coming.merge();
}

// A text being read on the pool; the task owns it and fills `result`.
struct EarlyRead {
  std::size_t index;
  InputText text;
  std::optional<Result<VlqMap, ReadError>> result;
};

struct TextsAsTheyCome::State {
  explicit State(const Parallelism& p) : parallelism(p) {}

  std::size_t count = 0;
  Parallelism parallelism;
  std::vector<InputText> texts;  // the texts not read early; read early: empty
  std::size_t bytes = 0;         // of all texts added
  std::vector<std::shared_ptr<EarlyRead>> early;
  std::optional<PoolTasks> reads;  // made by the first text read early

  // Waits for the texts read early and reads the others.
  Result<std::vector<VlqMap>, MapError> readAll(const Parallelism& used) {
    ReadResults results(texts.size());
    if (reads) {
      reads.reset();  // waits for the reads
      for (const std::shared_ptr<EarlyRead>& read : early) results[read->index] = std::move(read->result);
      early.clear();
    }
    return parseVlqMaps(texts, results, used);
  }
};

TextsAsTheyCome::TextsAsTheyCome(const Parallelism& parallelism) : state_(std::make_unique<State>(parallelism)) {}

void TextsAsTheyCome::expect(std::size_t count) {
  state_->count = count;
  // A length from JavaScript may be anything; room is made as texts come.
  state_->texts.reserve(std::min<std::size_t>(count, 4096));
}

TextsAsTheyCome::~TextsAsTheyCome() {
  if (state_) state_->reads.reset();
}

void TextsAsTheyCome::add(InputText text) {
  State& s = *state_;
  s.bytes += text.size();
  WorkPool* pool = s.parallelism.earlyReads(s.count, text.size());
  if (pool == nullptr) {
    s.texts.push_back(std::move(text));
    return;
  }
  auto read = std::make_shared<EarlyRead>(EarlyRead{s.texts.size(), std::move(text), std::nullopt});
  s.texts.emplace_back();
  s.early.push_back(read);
  if (!s.reads) s.reads.emplace(*pool);
  s.reads->start([read] {
    read->result.emplace(readVlqMap(read->text));
    read->text = InputText();
  });
}

Result<SourceMap, MapError> TextsAsTheyCome::merge() {
  State& s = *state_;
  if (s.texts.empty()) return MapError{MapErrorKind::Internal, "no source maps to merge"};
  // Texts read early have taken the merge to the pool already.
  const bool readEarly = s.reads.has_value();
  const Parallelism parallelism = readEarly ? s.parallelism : s.parallelism.forMerge(s.texts.size(), s.bytes);
  Result<std::vector<VlqMap>, MapError> records = timed(Phase::Parse, &State::readAll, s, parallelism);
  s.texts.clear();
  return mergeRecords(std::move(records), parallelism);
}

}  // namespace vornik
