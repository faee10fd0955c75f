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

// Decoding a 10 MB mappings text into a fresh map: in one pass (pieces:1),
// or in 32 pieces one after another on the calling thread, the work that the
// pool shares out, without the threads (pieces:32).
void BM_DecodeMappings(benchmark::State& state) {
  const bench::MappingsFixture fixture = bench::makeMappings(static_cast<std::size_t>(state.range(0)));
  const std::vector<Text> sources = numbered(fixture.sources, "src/file");
  const std::vector<Text> names = numbered(fixture.names, "name");
  const ForEachPiece oneAfterAnother = [](std::size_t n, const PieceBody& body) {
    for (std::size_t k = 0; k < n; ++k) body(k, k + 1);
  };
  const Pieces pieces{oneAfterAnother, static_cast<std::size_t>(state.range(1))};
  for (auto _ : state) {
    SourceMap map;
    ModelStatus status = decodeMappingsInPieces(map, fixture.text, sources, {}, names, 0, 0, pieces);
    if (status) {
      state.SkipWithError(modelErrorKindName(status->kind));
      break;
    }
    benchmark::DoNotOptimize(map.lines.data());
  }
  bench::reportBytes(state, fixture.text.size());
  bench::reportSegments(state, fixture.segments);
}
BENCHMARK(BM_DecodeMappings)->ArgNames({"bytes", "pieces"})->Args({10 << 20, 1})->Args({10 << 20, 32})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vornik
