#pragma once
// The codec's benchmarks against the reference codec (tests/support), and the
// report of their ratios.
//
// A benchmark named ".../reference" is the yardstick of every benchmark of
// the same name up to its last "/": the ratio of each one's time to it is
// printed after the run.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace vornik::bench {

// Registers the decode and encode benchmarks of the corpus texts and the
// synthetic 10 MB text, each beside the reference codec on the same text.
void registerYardstickBenchmarks();

// The console's report, then every ratio to a yardstick.
class YardstickReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 private:
  struct Time {
    double seconds = 0;  // real time per iteration, summed over repetitions
    int runs = 0;
    double segments = 0;  // per iteration
  };
  std::map<std::string, Time> times_;  // by benchmark name
  std::vector<std::string> order_;     // names in the order they ran
};

}  // namespace vornik::bench
