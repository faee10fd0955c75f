// The whole native merge of up to four texts, then encoding and writing the
// document, with the invariants of the result checked:
//  - every source and name index lies within its table;
//  - sourcesContent is no longer than sources;
//  - the document is JSON whose mappings the reference codec decodes back to
//    the merged segments;
//  - merging on the calling thread alone gives the same map or the same error.
// The same again with the options of ECMA-426's fields on (sourceRoot,
// keepPaths, nullContents, debugId, rangeMappings), whose range segments
// take another way through the chain.
// The input is split into texts at each "\n====\n".
#include <simdjson.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "format/document_writer.h"
#include "format/encoded_map.h"
#include "merge/merge_map_texts.h"

#include "fuzz_texts.h"
#include "reference_lines.h"

using namespace vornik;

namespace {

using fuzzing::splitTexts;

void checkTables(const SourceMap& map) {
  if (map.sourcesContent.size() > map.sources.size()) std::abort();
  for (const GeneratedLine& line : map.lines) {
    for (const Segment& segment : map.segments(line)) {
      if (segment.hasOriginal() && segment.source >= map.sources.size()) std::abort();
      if (segment.hasName() && segment.name >= map.names.size()) std::abort();
    }
  }
}

// Decodes the document's mappings again and compares with the (now sorted) map.
void checkDocument(const std::string& document, const SourceMap& map) {
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  if (parser.parse(document).get(root)) std::abort();
  std::string_view mappings;
  if (root["mappings"].get_string().get(mappings)) std::abort();
  simdjson::dom::array sources, names, contents;
  if (root["sources"].get_array().get(sources) || root["names"].get_array().get(names)) std::abort();
  if (root["sourcesContent"].get_array().get(contents) || contents.size() > sources.size()) std::abort();
  if (sources.size() != map.sources.size() || names.size() != map.names.size()) std::abort();

  // The reference codec reads the text as the format defines it.
  const testing_support::ReferenceDecoded again =
      testing_support::referenceDecode(mappings, {map.sources.size(), map.names.size(), 0});
  if (again.fault != testing_support::ReferenceFault::None) std::abort();
  // A map without lines gives the empty text, which reads as one empty line.
  testing_support::ReferenceLines want = testing_support::referenceLinesOf(map);
  if (want.empty()) want.emplace_back();
  if (again.lines != want) std::abort();
}

Result<MergedMap, MapError> mergeWith(std::vector<InputText> texts, const MergeOptions& options,
                                      const Parallelism& parallelism) {
  TextsAsTheyCome coming(parallelism, options);
  coming.expect(texts.size());
  for (InputText& text : texts) coming.add(std::move(text));
  return coming.merge();
}

// The merge with the standard's options, on the pool and alone: the same
// map (range marks included) or error, tables in range, and one document
// whichever way it is written.
void checkStandardOptions(std::string_view bytes, const Parallelism& onPool) {
  const MergeOptions options{
      .sourceRoot = true, .keepPaths = true, .nullContents = true, .carryDebugId = true, .rangeMappings = true};
  auto merged = mergeWith(splitTexts(bytes), options, onPool);
  auto alone = mergeWith(splitTexts(bytes), options, Parallelism());
  if (merged.ok() != alone.ok()) std::abort();
  if (!merged) {
    if (!(merged.error() == alone.error())) std::abort();
    return;
  }
  if (!(merged.value().map == alone.value().map) || merged.value().debugId != alone.value().debugId) std::abort();
  SourceMap& map = merged.value().map;
  checkTables(map);
  if (map.hasRanges() && map.rangeSegments.size() != map.segmentStore.size()) std::abort();
  EncodedMap encoded = encodeMappings(map);
  encoded.nullContents = true;
  encoded.debugId = merged.value().debugId;
  const OutputBuffer<char> written = writeJsonDocument(encoded);
  const ForEachPiece reversed = [](std::size_t n, const std::function<void(std::size_t, std::size_t)>& body) {
    for (std::size_t i = n; i-- > 0;) body(i, i + 1);
  };
  if (writeJsonDocument(encoded, reversed).view() != written.view()) std::abort();
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  if (parser.parse(std::string(written.view())).get(root)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The pool for merges of any size, as the fuzzer's texts are small.
  static WorkPool pool(2);
  static const Parallelism onPool(pool, ParallelPolicy{.mergeBytes = 0});
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  checkStandardOptions(bytes, onPool);
  auto merged = mergeMapTexts(splitTexts(bytes), onPool);
  auto alone = mergeMapTexts(splitTexts(bytes), Parallelism());
  if (merged.ok() != alone.ok()) std::abort();
  if (!merged) {
    // A text that cannot be read, or a map that cannot be decoded, is
    // reported by its lowest index, on any thread: the same error, input
    // and fault.
    if (!(merged.error() == alone.error())) std::abort();
    return 0;
  }
  if (!(merged.value() == alone.value())) std::abort();
  SourceMap map = std::move(merged).value();
  checkTables(map);
  const EncodedMap encoded = encodeMappings(map);
  const OutputBuffer<char> written = writeJsonDocument(encoded);
  // Written in parts (here one after another, in reverse), the same bytes.
  const ForEachPiece reversed = [](std::size_t n, const std::function<void(std::size_t, std::size_t)>& body) {
    for (std::size_t i = n; i-- > 0;) body(i, i + 1);
  };
  if (writeJsonDocument(encoded, reversed).view() != written.view()) std::abort();
  checkDocument(std::string(written.view()), map);
  return 0;
}
