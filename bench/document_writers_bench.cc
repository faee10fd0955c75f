#include <string>

#include "bench_util.h"
#include "format/data_url.h"
#include "format/document_writer.h"

namespace vornik {
namespace {

// JavaScript-like source text: mostly plain bytes, a line feed every ~40 bytes,
// quotes and a tab now and then.
std::string sourceLikeText(std::size_t size) {
  static constexpr std::string_view kLine = "  const value = \"item\" + index;\t// note\n";
  std::string text;
  text.reserve(size + kLine.size());
  while (text.size() < size) text += kLine;
  text.resize(size);
  return text;
}

// A document whose content is source-like text (second argument 1) or a run of
// plain bytes that needs no escape at all (0), with a mappings text an eighth
// of its size.
EncodedMap documentWithContent(std::size_t contentSize, bool sourceLike) {
  EncodedMap document;
  document.mappings = Text::copyOf(std::string(contentSize / 8, 'A'));
  document.sources = {Text::copyOf("src/index.js")};
  document.sourcesContent = {Text::copyOf(sourceLike ? sourceLikeText(contentSize) : std::string(contentSize, 'x'))};
  return document;
}

void BM_WriteJsonDocument(benchmark::State& state) {
  const EncodedMap document = documentWithContent(static_cast<std::size_t>(state.range(0)), state.range(1) != 0);
  std::size_t written = 0;
  for (auto _ : state) {
    const OutputBuffer<char> json = writeJsonDocument(document);
    written = json.size;
    benchmark::DoNotOptimize(json.data.get());
  }
  bench::reportBytes(state, written);
}
BENCHMARK(BM_WriteJsonDocument)->Args({5 << 20, 1})->Args({5 << 20, 0});

// Many short strings: a names table of 100,000 identifiers.
void BM_WriteJsonDocumentNames(benchmark::State& state) {
  EncodedMap document;
  for (int i = 0; i < 100000; ++i) document.names.push_back(Text::copyOf("name" + std::to_string(i)));
  std::size_t written = 0;
  for (auto _ : state) {
    const OutputBuffer<char> json = writeJsonDocument(document);
    written = json.size;
    benchmark::DoNotOptimize(json.data.get());
  }
  bench::reportBytes(state, written);
}
BENCHMARK(BM_WriteJsonDocumentNames);

void BM_WriteDataUrl(benchmark::State& state) {
  const std::string document = sourceLikeText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    const OutputBuffer<char> url = writeDataUrl(document);
    benchmark::DoNotOptimize(url.data.get());
  }
  bench::reportBytes(state, document.size());
}
BENCHMARK(BM_WriteDataUrl)->Arg(5 << 20);

}  // namespace
}  // namespace vornik
