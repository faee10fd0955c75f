/*
 * Draws every number from one seeded generator, so equal arguments give the same text in every
 * run. The result carries the segment count and the table sizes, which a decoder needs beside the
 * text.
 */
#pragma once
// A synthetic but realistic mappings text for the benchmarks: lines of 4- and
// 5-field segments with small, mixed deltas, like a bundler's output.

#include <cstdint>
#include <random>
#include <string>

#include "reference_vlq.h"

namespace vornik::bench {

using testing_support::appendVlq;

struct MappingsFixture {
  std::string text;
  std::size_t segments = 0;
  std::size_t sources = 0;
  std::size_t names = 0;
};

// About `bytes` of mappings over `sources` sources and `names` names.
inline MappingsFixture makeMappings(std::size_t bytes, std::size_t sources = 50, std::size_t names = 2000,
                                    std::uint32_t seed = 7) {
  MappingsFixture fixture{{}, 0, sources, names};
  fixture.text.reserve(bytes + 64);
  std::mt19937 rng(seed);
  // These running values carry over from line to line, because the text stores only differences.
  // The generated column restarts on each line and needs no variable.
  std::int64_t source = 0, line = 0, originalColumn = 0, name = 0;
  // The size is tested between lines only, so the text ends in a whole line and may run past
  // `bytes`.
  while (fixture.text.size() < bytes) {
    const int perLine = 5 + static_cast<int>(rng() % 40);
    for (int s = 0; s < perLine; ++s) {
      if (s > 0) fixture.text += ',';
      appendVlq(fixture.text, 1 + static_cast<std::int64_t>(rng() % 30));
      std::int64_t nextSource = (rng() % 16 == 0) ? static_cast<std::int64_t>(rng() % sources) : source;
      appendVlq(fixture.text, nextSource - source);
      source = nextSource;
      std::int64_t lineDelta = static_cast<std::int64_t>(rng() % 5) - 1;
      if (line + lineDelta < 0) lineDelta = 0;
      appendVlq(fixture.text, lineDelta);
      line += lineDelta;
      std::int64_t columnDelta = static_cast<std::int64_t>(rng() % 40) - 20;
      // Stops at column 0: from column 5, a draw of -20 becomes -5.
      if (originalColumn + columnDelta < 0) columnDelta = -originalColumn;
      appendVlq(fixture.text, columnDelta);
      originalColumn += columnDelta;
      if (rng() % 3 == 0) {
        std::int64_t nextName = static_cast<std::int64_t>(rng() % names);
        appendVlq(fixture.text, nextName - name);
        name = nextName;
      }
      ++fixture.segments;
    }
    fixture.text += ';';
  }
  return fixture;
}

}  // namespace vornik::bench
