#pragma once
// Helpers shared by the benchmarks.

#include <benchmark/benchmark.h>

#include <cstddef>

namespace vornik::bench {

// Reports bytes processed per second as MB/s.
inline void reportBytes(benchmark::State& state, std::size_t bytesPerIteration) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytesPerIteration));
}

// Reports segments processed per second.
inline void reportSegments(benchmark::State& state, std::size_t segmentsPerIteration) {
  state.counters["segments/s"] =
      benchmark::Counter(static_cast<double>(segmentsPerIteration), benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace vornik::bench
