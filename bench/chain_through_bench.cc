#include "model/chain_through.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bench_util.h"

namespace vornik {
namespace {

constexpr std::uint32_t kLines = 10000;
constexpr std::uint32_t kSegmentsPerLine = 100;  // 1M segments per map
constexpr std::uint32_t kEarlierColumnStep = 10;

// The earlier map: every line holds segments every 10 columns, each mapped into
// one of 8 sources, every fourth one named. With `shuffled`, each line's
// segments are stored out of order, so that chaining has to sort every line.
SourceMap makeEarlier(bool shuffled) {
  SourceMap earlier;
  for (int i = 0; i < 8; ++i) internSource(earlier, Text::copyOf("src/file" + std::to_string(i) + ".js"));
  for (int i = 0; i < 64; ++i) internName(earlier, Text::copyOf("name" + std::to_string(i)));
  std::mt19937 random(1);
  std::vector<std::uint32_t> order(kSegmentsPerLine);
  for (std::uint32_t i = 0; i < kSegmentsPerLine; ++i) order[i] = i;
  for (std::uint32_t line = 0; line < kLines; ++line) {
    if (shuffled) std::shuffle(order.begin(), order.end(), random);
    for (std::uint32_t i : order) {
      std::uint32_t name = i % 4 == 0 ? static_cast<std::uint32_t>(random() % 64) : kNoIndex;
      earlier.appendSegment(line, Segment::mapped(i * kEarlierColumnStep, line % 8, line / 2, i * 3, name));
    }
  }
  return earlier;
}

// The later map. Its original positions are generated positions of the
// earlier map: in reading order (as a transformation that keeps the order of
// the code makes them), or scattered at random over the whole earlier map.
SourceMap makeLater(bool scattered) {
  std::mt19937 random(2);
  SourceMap later;
  internName(later, Text::copyOf("later"));
  const std::uint32_t width = kSegmentsPerLine * kEarlierColumnStep;
  for (std::uint32_t line = 0; line < kLines; ++line) {
    for (std::uint32_t i = 0; i < kSegmentsPerLine; ++i) {
      std::uint32_t originalLine = scattered ? static_cast<std::uint32_t>(random() % kLines) : line;
      std::uint32_t originalColumn = scattered ? static_cast<std::uint32_t>(random() % (width + 20)) : i * 9 + 1;
      later.appendSegment(line, Segment::mapped(i * 7, 0, originalLine, originalColumn, i % 2 ? 0 : kNoIndex));
    }
  }
  return later;
}

// A 1M-segment map chained through a 1M-segment map. Arguments: whether the
// later map's positions are scattered, whether the earlier lines need sorting.
void BM_ChainThrough(benchmark::State& state) {
  const bool scattered = state.range(0) != 0;
  const bool shuffled = state.range(1) != 0;
  const SourceMap laterTemplate = makeLater(scattered);
  const SourceMap earlierTemplate = makeEarlier(shuffled);
  SourceMap earlier = earlierTemplate.deepCopy();
  for (auto _ : state) {
    state.PauseTiming();
    SourceMap later = laterTemplate.deepCopy();
    if (shuffled) earlier = earlierTemplate.deepCopy();
    state.ResumeTiming();
    ModelStatus failed = chainThrough(later, earlier);
    benchmark::DoNotOptimize(failed);
    benchmark::DoNotOptimize(later.segmentStore.data());
  }
  bench::reportSegments(state, std::size_t{kLines} * kSegmentsPerLine);
}
BENCHMARK(BM_ChainThrough)
    ->ArgNames({"scattered", "unsortedEarlier"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vornik
