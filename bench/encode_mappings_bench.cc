#include <cstdint>
#include <random>
#include <string>

#include "bench_util.h"
#include "format/encoded_map.h"
#include "reference_lines.h"

namespace vornik {
namespace {

// A map of 1M segments on `lines` lines, shaped like the output of a bundler
// (many lines) or a minifier (one long line): small column steps, source and
// original line mostly unchanged from one segment to the next, a name on every
// third segment and a column-only segment now and then.
SourceMap makeMap(std::uint32_t lines) {
  constexpr std::uint32_t kSegments = 1000000;
  const std::uint32_t perLine = kSegments / lines;
  std::mt19937 random(3);
  SourceMap map;
  std::uint32_t source = 0;
  std::uint32_t originalLine = 0;
  for (std::uint32_t line = 0; line < lines; ++line) {
    std::uint32_t column = 0;
    for (std::uint32_t i = 0; i < perLine; ++i) {
      column += 1 + static_cast<std::uint32_t>(random() % 24);
      if (random() % 64 == 0) source = static_cast<std::uint32_t>(random() % 40);
      if (random() % 8 == 0) originalLine += 1;
      const std::uint32_t originalColumn = static_cast<std::uint32_t>(random() % 120);
      if (random() % 16 == 0) {
        map.appendSegment(line, Segment::columnOnly(column));
      } else {
        const std::uint32_t name = i % 3 == 0 ? static_cast<std::uint32_t>(random() % 5000) : kNoIndex;
        map.appendSegment(line, Segment::mapped(column, source, originalLine, originalColumn, name));
      }
    }
  }
  return map;
}

// Encoding 1M segments; the lines are already sorted after the first run, as
// they are for every toString after the first.
void BM_EncodeMappings(benchmark::State& state) {
  SourceMap map = makeMap(static_cast<std::uint32_t>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    const EncodedMap encoded = encodeMappings(map);
    bytes = encoded.mappings.size();
    benchmark::DoNotOptimize(bytes);
  }
  bench::reportSegments(state, map.segmentCount());
  bench::reportBytes(state, bytes);
}
BENCHMARK(BM_EncodeMappings)->ArgName("lines")->Arg(10000)->Arg(1)->Unit(benchmark::kMillisecond);

// The yardstick: the reference codec (tests/support) encoding the same map,
// its lines sorted as encodeMappings leaves them.
void BM_EncodeMappingsReference(benchmark::State& state) {
  SourceMap map = makeMap(static_cast<std::uint32_t>(state.range(0)));
  encodeMappings(map);
  const testing_support::ReferenceLines lines = testing_support::referenceLinesOf(map);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = testing_support::referenceEncode(lines);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  bench::reportSegments(state, map.segmentCount());
  bench::reportBytes(state, bytes);
}
BENCHMARK(BM_EncodeMappingsReference)->ArgName("lines")->Arg(10000)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vornik
