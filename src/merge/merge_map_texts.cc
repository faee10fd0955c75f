#include "merge/merge_map_texts.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "base/phase_times.h"
#include "merge/chain_maps.h"
#include "merge/decode_vlq_maps.h"
#include "merge/ignored_sources.h"
#include "merge/parse_vlq_maps.h"
#include "merge/source_roots.h"
#include "merge/vlq_map_view.h"
#include "model/unreferenced.h"

namespace vornik {
namespace {

bool hasOriginalPosition(const SourceMap& map) {
  for (const GeneratedLine& line : map.lines) {
    for (const Segment& segment : map.segments(line)) {
      if (segment.hasOriginal()) return true;
    }
  }
  return false;
}

std::size_t sourceCount(const VlqMap& record) {
  std::size_t count = record.sources ? record.sources->size() : 0;
  for (const VlqSection& section : record.sections) count += sourceCount(section.map);
  return count;
}

// Every map but the last is looked up whatever source its segments name, so a
// map there with several sources most likely gives wrong positions.
void warnOfSeveralSources(const std::vector<VlqMap>& records, std::vector<MergeWarning>& warnings) {
  for (std::size_t i = 0; i + 1 < records.size(); ++i) {
    if (const std::size_t count = sourceCount(records[i]); count > 1) {
      warnings.push_back(MergeWarning{MergeWarningKind::SeveralSources, i, count});
    }
  }
}

// The merge after reading: views, decoding, chaining, and what the options
// ask for beyond the chain.
Result<ChainedMap, MapError> chainRecords(Result<std::vector<VlqMap>, MapError> records, const MergeOptions& options,
                                          const Parallelism& parallelism) {
  if (!records) return std::move(records).error();
  ChainedMap merged;
  if (options.sourceRoot) {
    for (VlqMap& record : records.value()) joinSourceRoots(record);
  }
  if (options.carryDebugId && !records.value().empty()) merged.debugId = records.value().front().debugId;
  IgnoredSources& ignored = merged.ignored;
  ignored.setKeptPaths(options.keepPaths);
  if (options.ignoreList) {
    for (std::size_t i = 0; i < records.value().size(); ++i) {
      if (std::optional<MapError> error = ignored.addListed(i, records.value()[i])) return std::move(*error);
    }
  }
  if (options.warnings) warnOfSeveralSources(records.value(), merged.warnings);

  std::vector<VlqMapView> views = makeViews(records.value(), options.nullContents);
  // Only the views hold the mappings texts now, so that decoding lets each go
  // once it is decoded; the records go before the maps are chained.
  for (VlqMap& record : records.value()) {
    record.mappings = Text();
    for (VlqSection& section : record.sections) section.map.mappings = Text();
  }
  Result<std::vector<SourceMap>, MapError> decoded =
      timed(Phase::Decode, decodeVlqMaps, views, parallelism, options.tableRules());
  views.clear();
  records = std::vector<VlqMap>();
  if (!decoded) return std::move(decoded).error();

  const std::size_t count = decoded.value().size();
  bool inputsMapSomething = false;
  if (options.warnings && count > 1) {
    for (const SourceMap& map : decoded.value()) inputsMapSomething = inputsMapSomething || hasOriginalPosition(map);
  }
  std::vector<std::optional<SourceMap>> slots;
  slots.reserve(count);
  for (SourceMap& map : decoded.value()) slots.emplace_back(std::move(map));
  Result<SourceMap, MapError> chained =
      timed(Phase::Chain, chainMaps, slots, parallelism, ChainOptions{options.keepNames}, &ignored);
  if (!chained) return std::move(chained).error();
  merged.map = std::move(chained).value();

  if (inputsMapSomething && !hasOriginalPosition(merged.map)) {
    merged.warnings.push_back(MergeWarning{MergeWarningKind::WrongOrder, std::nullopt, 0});
  }
  return merged;
}

}  // namespace

MergedMap finishMerge(ChainedMap chained, const MergeOptions& options) {
  MergedMap merged{std::move(chained.map), {}, std::move(chained.warnings), std::move(chained.debugId)};
  if (options.dropUnreferenced) dropUnreferenced(merged.map);
  if (options.ignoreList) merged.ignoreList = chained.ignored.indicesIn(merged.map);
  return merged;
}

Result<SourceMap, MapError> mergeMapTexts(std::vector<InputText> texts, const Parallelism& parallelism) {
  TextsAsTheyCome coming(parallelism);
  coming.expect(texts.size());
  for (InputText& text : texts) coming.add(std::move(text));
  texts.clear();
  Result<MergedMap, MapError> merged = coming.merge();
  if (!merged) return std::move(merged).error();
  return std::move(merged.value().map);
}

// A text being read on the pool; the task owns it and fills `result`.
struct EarlyRead {
  std::size_t index;
  InputText text;
  std::optional<Result<VlqMap, ReadError>> result;
};

struct TextsAsTheyCome::State {
  State(const Parallelism& p, const MergeOptions& o) : parallelism(p), options(o) {}

  std::size_t count = 0;
  Parallelism parallelism;
  MergeOptions options;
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
    const ReadOptions first = options.readOptions(true);
    return parseVlqMaps(texts, results, used, options.readOptions(), &first);
  }
};

TextsAsTheyCome::TextsAsTheyCome(const Parallelism& parallelism, const MergeOptions& options)
    : state_(std::make_unique<State>(parallelism, options)) {}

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
  s.reads->start([read, options = s.options.readOptions(read->index == 0)] {
    read->result.emplace(readVlqMap(read->text, options));
    read->text = InputText();
  });
}

Result<MergedMap, MapError> TextsAsTheyCome::merge() {
  Result<ChainedMap, MapError> chained = chain();
  if (!chained) return std::move(chained).error();
  return finishMerge(std::move(chained).value(), state_->options);
}

Result<ChainedMap, MapError> TextsAsTheyCome::chain() {
  State& s = *state_;
  if (s.texts.empty()) return MapError{MapErrorKind::Internal, "no source maps to merge"};
  // Texts read early have taken the merge to the pool already.
  const bool readEarly = s.reads.has_value();
  const Parallelism parallelism = readEarly ? s.parallelism : s.parallelism.forMerge(s.texts.size(), s.bytes);
  Result<std::vector<VlqMap>, MapError> records = timed(Phase::Parse, &State::readAll, s, parallelism);
  s.texts.clear();
  return chainRecords(std::move(records), s.options, parallelism);
}

}  // namespace vornik
