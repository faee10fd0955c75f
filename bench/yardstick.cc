#include "yardstick.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench_util.h"
#include "corpus_mappings.h"
#include "format/encoded_map.h"
#include "mappings_fixture.h"
#include "model/decode_mappings.h"
#include "plain_codec.h"
#include "reference_lines.h"
#include "reference_vlq.h"

namespace vornik::bench {
namespace {

using testing_support::ReferenceDecoded;
using testing_support::ReferenceFault;
using testing_support::ReferenceLines;

// One text set the codec is measured on: one map, or many small ones read
// one after another as a build decodes them.
struct TextSet {
  // The middle part of the benchmark names, shared by a set's measurements.
  std::string name;
  std::vector<CorpusMappings> maps;
  // Both totals cover all the maps of the set, because one benchmark iteration goes through the
  // whole set.
  std::size_t segments = 0;
  std::size_t bytes = 0;
};

std::vector<Text> numbered(std::size_t count, const char* prefix) {
  std::vector<Text> out;
  for (std::size_t i = 0; i < count; ++i) {
    std::string name(prefix);
    name += std::to_string(i);
    out.push_back(Text::adopt(std::move(name)));
  }
  return out;
}

// What a decoder needs besides the text: the tables of each map.
struct Tables {
  std::vector<Text> sources, names;
};

std::vector<Tables> tablesOf(const TextSet& set) {
  std::vector<Tables> tables;
  // The sizes must match the map's own tables, since the indices in the text point into them. The
  // entries themselves are made-up names such as s0 and s1.
  for (const CorpusMappings& map : set.maps) tables.push_back({numbered(map.sources, "s"), numbered(map.names, "n")});
  return tables;
}

void report(benchmark::State& state, const TextSet& set) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * set.bytes));
  reportSegments(state, set.segments);
  // A plain counter, not a rate, so the reporter reads back the number set here. It looks the
  // counter up by this exact name, and without it the time per segment prints as 0.
  state.counters["segments"] = static_cast<double>(set.segments);  // for the ratio report's time per segment
}

// Ours into a fresh map per text, as a merge decodes its inputs.
void decodeOurs(benchmark::State& state, const TextSet& set) {
  // Built before the loop, so making the tables is not timed.
  const std::vector<Tables> tables = tablesOf(set);
  for (auto _ : state) {
    for (std::size_t i = 0; i < set.maps.size(); ++i) {
      // Created and destroyed inside the timed loop, so the cost of allocating and freeing the map
      // counts.
      SourceMap map;
      if (!decodeMappings(map, set.maps[i].text, tables[i].sources, {}, tables[i].names, 0, 0)) {
        state.SkipWithError("a text does not decode");
        return;
      }
      benchmark::DoNotOptimize(map.segmentStore.data());
    }
  }
  report(state, set);
}

// Ours into a store that the last run left allocated: the same work without
// the first touch of fresh memory.
void decodeOursStoreReused(benchmark::State& state, const TextSet& set) {
  const std::vector<Tables> tables = tablesOf(set);
  // One store per text, so that each text gets back the store it filled itself. They start empty,
  // so the first pass still has to allocate.
  std::vector<SegmentStore> stores(set.maps.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < set.maps.size(); ++i) {
      SourceMap map;
      map.segmentStore.swap(stores[i]);
      // The store still holds the segments of the previous pass, which must go before decoding
      // adds new ones.
      map.segmentStore.clear();
      if (!decodeMappings(map, set.maps[i].text, tables[i].sources, {}, tables[i].names, 0, 0)) {
        state.SkipWithError("a text does not decode");
        return;
      }
      benchmark::DoNotOptimize(map.segmentStore.data());
      // Takes the store back before the map is destroyed at the end of this pass, or its memory
      // would go with it.
      stores[i].swap(map.segmentStore);
    }
  }
  report(state, set);
}

void decodeReference(benchmark::State& state, const TextSet& set) {
  for (auto _ : state) {
    for (const CorpusMappings& map : set.maps) {
      // The reference decoder gets only the table sizes, so no texts are built for it.
      const ReferenceDecoded decoded = testing_support::referenceDecode(map.text, {map.sources, map.names, 0});
      if (decoded.fault != ReferenceFault::None) {
        state.SkipWithError("a text does not decode");
        return;
      }
      benchmark::DoNotOptimize(decoded.lines.data());
    }
  }
  report(state, set);
}

// The plain codec into a fresh array per text, as ours decodes into a fresh
// map.
void decodePlain(benchmark::State& state, const TextSet& set) {
  for (auto _ : state) {
    for (const CorpusMappings& map : set.maps) {
      plain::Map out;
      if (plain::decode(map.text, map.sources, map.names, out).fault != plain::Fault::None) {
        state.SkipWithError("a text does not decode");
        return;
      }
      benchmark::DoNotOptimize(out.segments.get());
    }
  }
  report(state, set);
}

// The plain codec into the array the last run left: the yardstick of
// ours-store-reused.
void decodePlainStoreReused(benchmark::State& state, const TextSet& set) {
  std::vector<plain::Map> stores(set.maps.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < set.maps.size(); ++i) {
      const CorpusMappings& map = set.maps[i];
      if (plain::decode(map.text, map.sources, map.names, stores[i]).fault != plain::Fault::None) {
        state.SkipWithError("a text does not decode");
        return;
      }
      benchmark::DoNotOptimize(stores[i].segments.get());
    }
  }
  report(state, set);
}

// The maps of the set, decoded by ours, for the encoders.
std::vector<SourceMap> decoded(const TextSet& set) {
  const std::vector<Tables> tables = tablesOf(set);
  std::vector<SourceMap> maps(set.maps.size());
  for (std::size_t i = 0; i < set.maps.size(); ++i) {
    (void)decodeMappings(maps[i], set.maps[i].text, tables[i].sources, {}, tables[i].names, 0, 0);
    encodeMappings(maps[i]);  // sorts the lines once, as every toString after the first finds them
  }
  return maps;
}

void encodeOurs(benchmark::State& state, const TextSet& set) {
  // Decoded ahead of the loop and not const, because encodeMappings may sort the lines of the map
  // it is given.
  std::vector<SourceMap> maps = decoded(set);
  for (auto _ : state) {
    for (SourceMap& map : maps) {
      const EncodedMap encoded = encodeMappings(map);
      benchmark::DoNotOptimize(encoded.mappings.view().data());
    }
  }
  report(state, set);
}

void encodeReference(benchmark::State& state, const TextSet& set) {
  std::vector<ReferenceLines> lines;
  // The conversion to the reference's own form happens here, outside the timing, so the loop
  // measures encoding alone.
  for (const SourceMap& map : decoded(set)) lines.push_back(testing_support::referenceLinesOf(map));
  for (auto _ : state) {
    for (const ReferenceLines& map : lines) {
      const std::string text = testing_support::referenceEncode(map);
      benchmark::DoNotOptimize(text.data());
    }
  }
  report(state, set);
}

// A map of ours in the plain codec's form: the same segments, lines and
// order, so that both encoders write the same text.
plain::Map plainMapOf(const SourceMap& map) {
  plain::Map out;
  out.capacity = map.segmentCount();
  out.segments.reset(new plain::Segment[out.capacity]);
  for (std::size_t l = 0; l < map.lines.size(); ++l) {
    out.lineStarts.push_back(static_cast<std::uint32_t>(out.count));
    for (const Segment& s : map.segments(l)) {
      out.segments[out.count++] = {s.generatedColumn, s.hasOriginal() ? s.source : plain::kNone, s.originalLine,
                                   s.originalColumn, s.hasName() ? s.name : plain::kNone};
    }
  }
  if (out.lineStarts.empty()) out.lineStarts.push_back(0);
  return out;
}

// The plain codec into the bytes the last run left: a fresh array of the
// longest text a large map can give (36 bytes a segment) would be mapped
// afresh by every run, while ours takes the heap's memory again.
void encodePlain(benchmark::State& state, const TextSet& set) {
  std::vector<plain::Map> maps;
  for (const SourceMap& map : decoded(set)) maps.push_back(plainMapOf(map));
  std::vector<plain::Encoded> texts(maps.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < maps.size(); ++i) {
      plain::encode(maps[i], texts[i]);
      benchmark::DoNotOptimize(texts[i].bytes.get());
    }
  }
  report(state, set);
}

// Stops the run when the plain codec reads a text of the set otherwise than
// the reference codec, or writes a map otherwise than ours: a yardstick that
// does less than ours would measure nothing.
void checkPlainCodec(const TextSet& set) {
  std::vector<SourceMap> ours = decoded(set);
  for (std::size_t i = 0; i < set.maps.size(); ++i) {
    const CorpusMappings& map = set.maps[i];
    plain::Map read;
    const plain::Decoded result = plain::decode(map.text, map.sources, map.names, read);
    const ReferenceDecoded reference = testing_support::referenceDecode(map.text, {map.sources, map.names, 0});
    bool same = result.fault == plain::Fault::None && reference.fault == ReferenceFault::None &&
                read.lineStarts.size() == reference.lines.size();
    for (std::size_t l = 0, at = 0; same && l < reference.lines.size(); ++l) {
      same = read.lineStarts[l] == at;
      for (const testing_support::ReferenceSegment& want : reference.lines[l]) {
        const plain::Segment& got = read.segments[at++];
        same = same && got.column == want.generatedColumn &&
               (want.fields == 1 ? got.source == plain::kNone
                                 : got.source == want.source && got.line == want.originalLine &&
                                       got.originalColumn == want.originalColumn &&
                                       (want.fields == 5 ? got.name == want.name : got.name == plain::kNone));
      }
      if (l + 1 == reference.lines.size()) same = same && at == read.count;
    }
    same = same && plain::encode(plainMapOf(ours[i])).view() == encodeMappings(ours[i]).mappings.view();
    if (!same) {
      std::fprintf(stderr, "yardstick: the plain codec and the reference or ours differ on %s\n", map.path.c_str());
      std::exit(1);
    }
  }
}

TextSet fromCorpus(std::string name, const std::string& relative) {
  // With no corpus the list stays empty, which registration takes as the sign to leave the set
  // out.
  TextSet set{std::move(name), corpusMappings(relative)};
  for (const CorpusMappings& map : set.maps) {
    set.bytes += map.text.size();
    // The segments are counted with the reference decoder, so the figure does not depend on the
    // codec being measured.
    const ReferenceDecoded decoded = testing_support::referenceDecode(map.text);
    for (const auto& line : decoded.lines) set.segments += line.size();
  }
  return set;
}

TextSet synthetic(std::string name, bool oneLine) {
  MappingsFixture fixture = makeMappings(10 << 20);
  // Swapping one separator for another keeps the length and the number of segments, so the
  // fixture's counts still hold.
  if (oneLine) std::replace(fixture.text.begin(), fixture.text.end(), ';', ',');
  // The text's size has to be read before the next statement moves the text away.
  TextSet set{std::move(name), {}, fixture.segments, fixture.text.size()};
  set.maps.push_back({"synthetic", std::move(fixture.text), fixture.sources, fixture.names});
  return set;
}

}  // namespace

void registerYardstickBenchmarks() {
  // Kept for the whole run: the benchmarks refer to them.
  static const std::vector<TextSet> sets = [] {
    std::vector<TextSet> all;
    all.push_back(fromCorpus("small-2-steps", "small-2-steps"));
    all.push_back(fromCorpus("dense-one-line", "bundle-1mb-minified/terser.2.js.map"));
    all.push_back(fromCorpus("multi-line", "bundle-1mb-esbuild/types.1.js.map"));
    all.push_back(fromCorpus("multi-line-2mb", "bundle-10mb-3-steps/three.2.js.map"));
    all.push_back(synthetic("synthetic-10mb", false));
    all.push_back(synthetic("synthetic-10mb-one-line", true));
    return all;
  }();
  for (const TextSet& set : sets) {
    if (set.maps.empty()) {
      std::fprintf(stderr, "yardstick: %s is not in the corpus (npm run corpus); left out\n", set.name.c_str());
      continue;
    }
    checkPlainCodec(set);
    const std::string decode = "Yardstick/decode/" + set.name + "/";
    const std::string encode = "Yardstick/encode/" + set.name + "/";
    const auto add = [&set](const std::string& name, void (*body)(benchmark::State&, const TextSet&)) {
      YardstickReporter::registered().push_back(name);
      benchmark::RegisterBenchmark(name.c_str(), [body, &set](benchmark::State& state) {
        body(state, set);
      })->Unit(benchmark::kMicrosecond);
    };
    add(decode + "plain", decodePlain);
    add(decode + "plain-store-reused", decodePlainStoreReused);
    add(decode + "reference", decodeReference);
    add(decode + "ours", decodeOurs);
    add(decode + "ours-store-reused", decodeOursStoreReused);
    add(encode + "plain", encodePlain);
    add(encode + "reference", encodeReference);
    add(encode + "ours", encodeOurs);
  }
}

void YardstickReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
    const std::string name = run.benchmark_name();
    Time& time = times_[name];
    time.seconds += run.real_accumulated_time / static_cast<double>(run.iterations);
    ++time.runs;
    if (const auto segments = run.counters.find("segments"); segments != run.counters.end()) {
      time.segments = segments->second.value;
    }
  }
}

void YardstickReporter::Finalize() {
  ConsoleReporter::Finalize();
  const auto perSegment = [](const Time& time) {
    return time.segments > 0 ? time.seconds / time.runs / time.segments * 1e9 : 0.0;
  };
  const auto mean = [](const Time& time) { return time.seconds / time.runs; };
  bool header = false;
  // In the order of registration: random interleaving runs them in any.
  for (const std::string& name : registered()) {
    if (times_.count(name) == 0) continue;
    // Each of ours ("ours", "ours-store-reused") against the plain codec's
    // run of the same kind, and against the reference codec.
    const std::size_t slash = name.rfind('/');
    if (slash == std::string::npos || name.compare(slash + 1, 4, "ours") != 0) continue;
    const std::string prefix = name.substr(0, slash + 1);
    const auto plain = times_.find(prefix + "plain" + name.substr(slash + 5));
    const auto reference = times_.find(prefix + "reference");
    if (plain == times_.end()) continue;
    if (!header) {
      std::printf(
          "\nTime of ours to the plain codec's and to the reference codec's in the same run (below 1: faster),\n"
          "and per segment\n");
      std::printf("  %-58s %8s %8s %10s %8s %10s\n", "", "to plain", "ns/seg", "plain ns", "to ref", "ref ns");
      header = true;
    }
    const Time& ours = times_[name];
    const double toReference = reference == times_.end() ? 0.0 : mean(ours) / mean(reference->second);
    const double referenceNs = reference == times_.end() ? 0.0 : perSegment(reference->second);
    std::printf("  %-58s %8.2f %8.1f %10.1f %8.2f %10.1f\n", name.c_str(), mean(ours) / mean(plain->second),
                perSegment(ours), perSegment(plain->second), toReference, referenceNs);
  }
  std::fflush(stdout);
}

}  // namespace vornik::bench
