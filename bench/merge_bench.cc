#include "merge/merge_map_texts.h"

#include <optional>
#include <string>
#include <vector>

#include "bench_util.h"
#include "format/document_writer.h"
#include "format/encoded_map.h"
#include "map_text_fixture.h"

namespace vornik {
namespace {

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

}  // namespace
}  // namespace vornik
