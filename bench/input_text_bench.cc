#include "format/input_text.h"

#include <string>

#include "bench_util.h"

namespace vornik {
namespace {

// The floor for everything that reads an input: copying it into a padded buffer.
void BM_CopyInputText(benchmark::State& state) {
  std::string bytes(static_cast<std::size_t>(state.range(0)), 'x');
  for (auto _ : state) {
    InputText text = InputText::copyOf(bytes);
    benchmark::DoNotOptimize(text.data());
  }
  bench::reportBytes(state, bytes.size());
}
BENCHMARK(BM_CopyInputText)->Arg(5 << 20);

}  // namespace
}  // namespace vornik
