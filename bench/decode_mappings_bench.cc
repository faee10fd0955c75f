#include "model/decode_mappings.h"

#include <string>
#include <vector>

#include "bench_util.h"
#include "mappings_fixture.h"

namespace vornik {
namespace {

std::vector<Text> numbered(std::size_t count, const char* prefix) {
  std::vector<Text> out;
  for (std::size_t i = 0; i < count; ++i) out.push_back(Text::adopt(prefix + std::to_string(i)));
  return out;
}

// Decoding a 10 MB mappings text into a fresh map.
void BM_DecodeMappings(benchmark::State& state) {
  const bench::MappingsFixture fixture = bench::makeMappings(static_cast<std::size_t>(state.range(0)));
  const std::vector<Text> sources = numbered(fixture.sources, "src/file");
  const std::vector<Text> names = numbered(fixture.names, "name");
  for (auto _ : state) {
    SourceMap map;
    ModelStatus status = decodeMappings(map, fixture.text, sources, {}, names, 0, 0);
    if (status) {
      state.SkipWithError(modelErrorKindName(status->kind));
      break;
    }
    benchmark::DoNotOptimize(map.lines.data());
  }
  bench::reportBytes(state, fixture.text.size());
  bench::reportSegments(state, fixture.segments);
}
BENCHMARK(BM_DecodeMappings)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vornik
