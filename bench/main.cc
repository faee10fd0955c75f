// The benchmarks' main: Google Benchmark's, with the corpus benchmarks
// registered and the ratios to the yardsticks printed at the end.
#include <benchmark/benchmark.h>

#include "yardstick.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  vornik::bench::registerYardstickBenchmarks();
  vornik::bench::YardstickReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
