#include "model/decode_mappings.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/parallelism.h"
#include "bench_util.h"
#include "mappings_fixture.h"
#include "reference_vlq.h"

namespace vornik {
namespace {

std::vector<Text> numbered(std::size_t count, const char* prefix) {
  std::vector<Text> out;
  for (std::size_t i = 0; i < count; ++i) out.push_back(Text::adopt(prefix + std::to_string(i)));
  return out;
}

// The fixture of `bytes`, its lines joined into one (the columns then run on
// from line to line) when `oneLine` is set, as in a minified bundle's map.
bench::MappingsFixture fixtureOf(std::size_t bytes, bool oneLine) {
  bench::MappingsFixture fixture = bench::makeMappings(bytes);
  if (oneLine) std::replace(fixture.text.begin(), fixture.text.end(), ';', ',');
  return fixture;
}

void decodeAll(benchmark::State& state, const bench::MappingsFixture& fixture, const Pieces& pieces) {
  const std::vector<Text> sources = numbered(fixture.sources, "src/file");
  const std::vector<Text> names = numbered(fixture.names, "name");
  for (auto _ : state) {
    SourceMap map;
    ModelStatus status = decodeMappingsInPieces(map, fixture.text, sources, {}, names, 0, 0, pieces);
    if (!status) {
      state.SkipWithError(modelErrorKindName(status.error().kind));
      break;
    }
    benchmark::DoNotOptimize(map.lines.data());
  }
  bench::reportBytes(state, fixture.text.size());
  bench::reportSegments(state, fixture.segments);
}

// Decoding a 10 MB mappings text into a fresh map: in one pass (pieces:1),
// or in 32 pieces one after another on the calling thread, the work that the
// pool shares out, without the threads (pieces:32). With one_line:1 the text
// is a single line, which only the pieces that cut lines can share out.
void BM_DecodeMappings(benchmark::State& state) {
  const ForEachPiece oneAfterAnother = [](std::size_t n, const PieceBody& body) {
    for (std::size_t k = 0; k < n; ++k) body(k, k + 1);
  };
  decodeAll(state, fixtureOf(static_cast<std::size_t>(state.range(0)), state.range(2) != 0),
            Pieces{oneAfterAnother, static_cast<std::size_t>(state.range(1))});
}
BENCHMARK(BM_DecodeMappings)
    ->ArgNames({"bytes", "pieces", "one_line"})
    ->Args({10 << 20, 1, 0})
    ->Args({10 << 20, 32, 0})
    ->Args({10 << 20, 1, 1})
    ->Args({10 << 20, 32, 1})
    ->Unit(benchmark::kMillisecond);

// Decoding on the process pool as a merge does, pieces and all: a text of the
// size of a minified bundle's map (512 kB) and a large one, each as lines and
// as one line. Wall time is what counts here (the pool's threads are not in
// the CPU time).
void BM_DecodeMappingsOnThePool(benchmark::State& state) {
  const auto bytes = static_cast<std::size_t>(state.range(0));
  decodeAll(state, fixtureOf(bytes, state.range(1) != 0), Parallelism::process().decoding(bytes));
  state.counters["threads"] = WorkPool::process().threadCount();
}
BENCHMARK(BM_DecodeMappingsOnThePool)
    ->ArgNames({"bytes", "one_line"})
    ->Args({512 << 10, 0})
    ->Args({512 << 10, 1})
    ->Args({10 << 20, 0})
    ->Args({10 << 20, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// The yardstick: the reference codec (tests/support) decoding the same 10 MB
// text, as lines and as one line.
void BM_DecodeMappingsReference(benchmark::State& state) {
  const bench::MappingsFixture fixture = fixtureOf(static_cast<std::size_t>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    const testing_support::ReferenceDecoded decoded =
        testing_support::referenceDecode(fixture.text, {fixture.sources, fixture.names, 0});
    if (decoded.fault != testing_support::ReferenceFault::None) {
      state.SkipWithError("the fixture does not decode");
      break;
    }
    benchmark::DoNotOptimize(decoded.lines.data());
  }
  bench::reportBytes(state, fixture.text.size());
  bench::reportSegments(state, fixture.segments);
}
BENCHMARK(BM_DecodeMappingsReference)
    ->ArgNames({"bytes", "one_line"})
    ->Args({10 << 20, 0})
    ->Args({10 << 20, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vornik
