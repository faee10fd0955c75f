#include "format/vlq_map.h"

#include <simdjson.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench_util.h"
#include "format/json/kernels.h"
#include "map_text_fixture.h"

namespace vornik {
namespace {

namespace fs = std::filesystem;

// Real JavaScript to fill sourcesContent with; the fixture is built from it
// when the benchmark starts and never stored.
const fs::path kCodeRoot = "/usr/lib/node_modules/npm";

using bench::appendJsonString;

struct CodeFile {
  std::string path;
  std::string content;
};

// JavaScript files under kCodeRoot in path order, until `bytes` are gathered.
std::vector<CodeFile> realCode(std::size_t bytes) {
  std::vector<fs::path> paths;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(kCodeRoot, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (it->is_regular_file() && it->path().extension() == ".js") paths.push_back(it->path());
  }
  std::sort(paths.begin(), paths.end());
  std::vector<CodeFile> files;
  std::size_t total = 0;
  for (const fs::path& path : paths) {
    if (total >= bytes) break;
    std::ifstream in(path, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!simdjson::validate_utf8(content)) continue;
    total += content.size();
    files.push_back({fs::relative(path, kCodeRoot).string(), std::move(content)});
  }
  return files;
}

// Plausible Base64 VLQ mappings: a few segments per line, varied deltas.
std::string syntheticMappings(std::size_t bytes) {
  static constexpr const char* kSegments[] = {"AAAA",   "CAAC", "EAAE", "GACA",  "IAAI",  "SAAS",
                                              "kBAAkB", "MAAM", "OAAO", "CAACA", "gBAAgB"};
  std::string out;
  for (std::size_t i = 0; out.size() < bytes; ++i) {
    out += kSegments[i % std::size(kSegments)];
    out += (i % 9 == 8) ? ';' : ',';
  }
  return out;
}

// A map of about `contentBytes` of real code in sourcesContent, a quarter as
// much mappings, and a name per 2 KiB of code.
std::string realCodeMap(std::size_t contentBytes) {
  const std::vector<CodeFile> files = realCode(contentBytes);
  if (files.empty()) return std::string();
  std::string out = R"({"version":3,"file":"bundle.js","sources":[)";
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (i) out += ',';
    appendJsonString(out, files[i].path);
  }
  out += R"(],"sourcesContent":[)";
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (i) out += ',';
    appendJsonString(out, files[i].content);
  }
  out += R"(],"names":[)";
  for (std::size_t i = 0; i < contentBytes / 2048; ++i) {
    out += (i ? ",\"name" : "\"name") + std::to_string(i) + '"';
  }
  out += R"(],"mappings":")" + syntheticMappings(contentBytes / 4) + "\"}";
  return out;
}

// Many short strings: 100k names and 10k source paths, no contents.
const std::string& shortStringsMap() {
  static const std::string json = [] {
    std::string out = R"({"version":3,"sources":[)";
    for (int i = 0; i < 10000; ++i) {
      out += (i ? ",\"" : "\"") + std::string("src/components/module") + std::to_string(i) + ".ts\"";
    }
    out += R"(],"names":[)";
    for (int i = 0; i < 100000; ++i) out += (i ? ",\"id" : "\"id") + std::to_string(i) + '"';
    out += R"(],"mappings":"AAAA"})";
    return out;
  }();
  return json;
}

void readMap(benchmark::State& state, const std::string& json) {
  if (json.empty()) {
    state.SkipWithError("no JavaScript found under /usr/lib/node_modules/npm");
    return;
  }
  const InputText input = InputText::copyOf(json);
  if (auto result = readVlqMap(input); !result.ok()) {
    state.SkipWithError(result.error().message.c_str());
    return;
  }
  for (auto _ : state) {
    auto result = readVlqMap(input);
    benchmark::DoNotOptimize(result);
  }
  bench::reportBytes(state, json.size());
}

// range(0): KiB of code. 4096 gives a ~5 MB map, larger than this machine's
// caches; 256 gives one that stays in cache.
void BM_ReadVlqMapRealCode(benchmark::State& state) {
  readMap(state, realCodeMap(static_cast<std::size_t>(state.range(0)) << 10));
}
BENCHMARK(BM_ReadVlqMapRealCode)->Arg(4096)->Arg(256)->Unit(benchmark::kMillisecond);

// The ~5 MB map read with each kernel this processor runs, best first
// (range(0) indexes runnableJsonKernels(); readVlqMap takes the first).
void BM_ReadVlqMapKernel(benchmark::State& state) {
  const std::span<const JsonKernel> kernels = runnableJsonKernels();
  const auto index = static_cast<std::size_t>(state.range(0));
  if (index >= kernels.size()) {
    state.SkipWithError("this processor runs fewer kernels");
    return;
  }
  const JsonKernel kernel = kernels[index];
  state.SetLabel(jsonKernelName(kernel));
  const std::string json = realCodeMap(std::size_t{4096} << 10);
  const InputText input = InputText::copyOf(json);
  for (auto _ : state) {
    auto result = readVlqMapWith(kernel, input);
    benchmark::DoNotOptimize(result);
  }
  bench::reportBytes(state, json.size());
}
BENCHMARK(BM_ReadVlqMapKernel)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_ReadVlqMapShortStrings(benchmark::State& state) { readMap(state, shortStringsMap()); }
BENCHMARK(BM_ReadVlqMapShortStrings)->Unit(benchmark::kMillisecond);

// The floor under the reader: simdjson's structural scan of the same text
// (UTF-8 check and structural index), with a parser made per text as the
// reader does.
void BM_StructuralScanRealCode(benchmark::State& state) {
  const std::string json = realCodeMap(static_cast<std::size_t>(state.range(0)) << 10);
  if (json.empty()) {
    state.SkipWithError("no JavaScript found under /usr/lib/node_modules/npm");
    return;
  }
  const InputText input = InputText::copyOf(json);
  for (auto _ : state) {
    simdjson::ondemand::parser parser;
    auto document = parser.iterate(input.data(), input.size(), input.size() + InputText::kPadding);
    benchmark::DoNotOptimize(document.error());
  }
  bench::reportBytes(state, json.size());
}
BENCHMARK(BM_StructuralScanRealCode)->Arg(4096)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vornik
