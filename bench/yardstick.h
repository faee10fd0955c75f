#pragma once
// The codec's benchmarks against the plain codec (plain_codec.h) and the
// reference codec (tests/support), and the report of their ratios.
//
// A benchmark named ".../plain" is the yardstick of ".../ours" and
// ".../plain-store-reused" that of ".../ours-store-reused" (the same name up
// to its last "/"); ".../reference", the codec written for clarity, is a
// second column. The ratio of each of ours to both is printed after the run.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace vornik::bench {

// Registers the decode and encode benchmarks of the corpus texts and the
// synthetic 10 MB text, each beside the plain and the reference codec on the
// same text. Exits when the plain codec reads a text otherwise than the
// reference codec or writes one otherwise than ours.
void registerYardstickBenchmarks();

// The console's report, then every ratio to a yardstick.
class YardstickReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

  // The yardstick benchmarks' names in the order they were registered.
  static std::vector<std::string>& registered() {
    static std::vector<std::string> names;
    return names;
  }

 private:
  struct Time {
    double seconds = 0;  // real time per iteration, summed over repetitions
    int runs = 0;
    double segments = 0;  // per iteration
  };
  std::map<std::string, Time> times_;  // by benchmark name
};

}  // namespace vornik::bench
