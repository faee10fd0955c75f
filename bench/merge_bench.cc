#include "merge/map_chain.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "bench_util.h"
#include "format/document_writer.h"
#include "format/encoded_map.h"
#include "format/vlq_map.h"
#include "map_text_fixture.h"
#include "merge/decode_vlq_maps.h"
#include "merge_texts.h"
#include "model/chain_in_rounds.h"

namespace vornik {
namespace {

using testing_support::mergeMapTexts;

const std::vector<std::string>& eightInputs() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> out;
    for (std::uint32_t i = 0; i < 8; ++i) out.push_back(bench::makeMapText(600 << 10, 1400 << 10, i + 1));
    return out;
  }();
  return texts;
}

// Merging 8 inputs of about 2 MB each on a pool of range(0) threads (0: the
// process pool). Compare the rows for the pool's speed-up and how it grows
// with the threads. Only the merge
// is timed: copying the inputs in and freeing the result run on the calling
// thread whatever the pool, as they do in the add-on.
void BM_MergeEightInputs(benchmark::State& state) {
  const auto& texts = eightInputs();
  std::size_t bytes = 0;
  for (const std::string& text : texts) bytes += text.size();
  std::optional<WorkPool> own;
  if (state.range(0) != 0) own.emplace(static_cast<int>(state.range(0)));
  WorkPool& pool = own ? *own : WorkPool::process();
  state.counters["threads"] = pool.threadCount();
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<InputText> inputs;
    for (const std::string& text : texts) inputs.push_back(InputText::copyOf(text));
    state.ResumeTiming();
    auto merged = mergeMapTexts(std::move(inputs), Parallelism(pool));
    state.PauseTiming();
    if (!merged) {
      state.SkipWithError(mapErrorMessage(merged.error()).c_str());
      break;
    }
    benchmark::DoNotOptimize(merged.value().lines.data());
    merged = MapError{MapErrorKind::Internal, std::nullopt};  // frees the map outside the timing
    state.ResumeTiming();
  }
  bench::reportBytes(state, bytes);
}
BENCHMARK(BM_MergeEightInputs)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same merge phase by phase (reading, decoding, chaining), each phase's
// milliseconds per merge as a counter: which of them stops scaling with the
// threads. The steps are those of a merge without the options.
void BM_MergeEightInputsByPhase(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const auto& texts = eightInputs();
  std::optional<WorkPool> own;
  if (state.range(0) != 0) own.emplace(static_cast<int>(state.range(0)));
  WorkPool& pool = own ? *own : WorkPool::process();
  const Parallelism parallelism(pool);
  double readMs = 0, decodeMs = 0, chainMs = 0;
  auto msSince = [](Clock::time_point& start) {
    const Clock::time_point now = Clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - start).count();
    start = now;
    return ms;
  };
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<InputText> inputs;
    for (const std::string& text : texts) inputs.push_back(InputText::copyOf(text));
    state.ResumeTiming();
    Clock::time_point start = Clock::now();
    std::vector<std::optional<Result<VlqMap, ReadError>>> read(inputs.size());
    parallelism.perItem(inputs.size())(inputs.size(), [&](std::size_t begin, std::size_t end) {
      for (std::size_t i = begin; i < end; ++i) read[i].emplace(readVlqMap(inputs[i]));
    });
    readMs += msSince(start);
    std::vector<VlqMap> records;
    for (auto& record : read) {
      if (!*record) break;
      records.push_back(std::move(*record).value());
    }
    if (records.size() != inputs.size()) {
      state.SkipWithError("an input does not read");
      break;
    }
    Result<std::vector<SourceMap>, MapError> decoded = decodeVlqMaps(records, parallelism);
    records.clear();
    decodeMs += msSince(start);
    if (!decoded) {
      state.SkipWithError(mapErrorMessage(decoded.error()).c_str());
      break;
    }
    std::vector<std::optional<SourceMap>> slots;
    for (SourceMap& map : decoded.value()) slots.emplace_back(std::move(map));
    // Eight maps whose paths are settled: the merge chains them in rounds.
    const PiecesFor steps = [&](std::size_t segments) { return parallelism.chainStep(segments); };
    Result<SourceMap, ModelError> chained = chainInRounds(slots, parallelism.perItem(slots.size() / 2), steps);
    chainMs += msSince(start);
    state.PauseTiming();
    chained = ModelError{ModelErrorKind::NegativeValue, std::nullopt};  // frees the maps outside the timing
    decoded = MapError{MapErrorKind::Internal, std::nullopt};
    state.ResumeTiming();
  }
  const auto merges = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["threads"] = pool.threadCount();
  state.counters["read_ms"] = readMs / merges;
  state.counters["decode_ms"] = decodeMs / merges;
  state.counters["chain_ms"] = chainMs / merges;
}
BENCHMARK(BM_MergeEightInputsByPhase)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The fixed cost of a merge, natively: a chain of two one-segment maps
// merged, encoded and written as a document, as mergeMaps and toString do
// without the host. What the same call costs from Node beyond this is the
// binding's and the host's (docs/benchmarks.md).
void BM_MergeTinyChain(benchmark::State& state) {
  const std::string last = R"({"version":3,"sources":["b.js"],"names":[],"mappings":"AAAA"})";
  const std::string first = R"({"version":3,"sources":["a.js"],"names":[],"mappings":"AAAA"})";
  for (auto _ : state) {
    std::vector<InputText> inputs;
    inputs.push_back(InputText::copyOf(last));
    inputs.push_back(InputText::copyOf(first));
    auto merged = mergeMapTexts(std::move(inputs));
    if (!merged) {
      state.SkipWithError(mapErrorMessage(merged.error()).c_str());
      break;
    }
    const OutputBuffer<char> document = writeJsonDocument(encodeMappings(merged.value()));
    benchmark::DoNotOptimize(document.view().data());
  }
}
BENCHMARK(BM_MergeTinyChain)->Unit(benchmark::kMicrosecond);

// Merges `texts` on the calling thread, again and again; only the merge is
// timed, and each of the range(0) items (maps, sections) counts.
void mergeAloneAsItems(benchmark::State& state, const std::vector<std::string>& texts) {
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<InputText> inputs;
    for (const std::string& text : texts) inputs.push_back(InputText::copyOf(text));
    state.ResumeTiming();
    auto merged = mergeMapTexts(std::move(inputs), Parallelism());
    if (!merged) {
      state.SkipWithError(mapErrorMessage(merged.error()).c_str());
      break;
    }
    benchmark::DoNotOptimize(merged.value().lines.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A chain of range(0) texts of one segment each, each with a source of its
// own, merged on the calling thread: the cost of a long chain per map, which
// stays flat as the chain grows (one step after another it grew with the
// length of the chain: each step merged the tables of all maps after it).
void BM_MergeLongChain(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < count; ++i) {
    texts.push_back(R"({"mappings":"AAAA","sources":["s)" + std::to_string(i) + R"(.js"],"names":[]})");
  }
  mergeAloneAsItems(state, texts);
}
BENCHMARK(BM_MergeLongChain)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One index map of range(0) sections of one segment each, each on a line and
// with a source of its own: the cost per section, flat as they grow.
void BM_MergeIndexMapSections(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  std::string text = R"({"version":3,"sections":[)";
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text += ',';
    text += R"({"offset":{"line":)" + std::to_string(i) + R"(,"column":0},"map":{"mappings":"AAAA","sources":["s)" +
            std::to_string(i) + R"(.js"]}})";
  }
  text += "]}";
  mergeAloneAsItems(state, {text});
}
BENCHMARK(BM_MergeIndexMapSections)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vornik
