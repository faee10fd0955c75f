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
// The input is split into texts at each "\n====\n". Then the same for a tree:
// the first text is the chain, and load gives for each source offered one of
// the other texts or none, chosen by a hash of the path, with the ignore
// lists and the warnings on for some inputs, ECMA-426's options for others,
// under small limits.
#include <simdjson.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "format/document_writer.h"
#include "format/encoded_map.h"
#include "merge/map_chain.h"
#include "merge/merge_options.h"

#include "fuzz_texts.h"
#include "merge_texts.h"
#include "reference_lines.h"

using namespace vornik;

namespace {

using fuzzing::splitTexts;
using testing_support::mergeMapTexts;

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

// The merged map and its document pass the checks above, range marks
// covering the whole store; nulls and the debugId written as the merge asks.
void checkResult(MergedMap merged) {
  SourceMap& map = merged.map;
  checkTables(map);
  if (map.hasRanges() && map.rangeSegments.size() != map.segmentStore.size()) std::abort();
  EncodedMap encoded = encodeMappings(map);
  encoded.nullContents = merged.nullContents;
  encoded.debugId = merged.debugId;
  const OutputBuffer<char> written = writeJsonDocument(encoded);
  // Written in parts (here one after another, in reverse), the same bytes.
  const ForEachPiece reversed = [](std::size_t n, const std::function<void(std::size_t, std::size_t)>& body) {
    for (std::size_t i = n; i-- > 0;) body(i, i + 1);
  };
  if (writeJsonDocument(encoded, reversed).view() != written.view()) std::abort();
  checkDocument(std::string(written.view()), map);
}

Result<MergedMap, MapError> mergeWith(std::vector<InputText> texts, const MergeOptions& options,
                                      const Parallelism& parallelism) {
  MapChain chain(parallelism, options);
  chain.expect(texts.size());
  for (InputText& text : texts) chain.add(std::move(text));
  return chain.merge();
}

constexpr MergeOptions kStandardOptions{
    .sourceRoot = true, .keepPaths = true, .nullContents = true, .carryDebugId = true, .rangeMappings = true};

// The merge with the standard's options, on the pool and alone: the same
// map (range marks included) and debugId, or the same error; the result
// passes the checks.
void checkStandardOptions(std::string_view bytes, const Parallelism& onPool) {
  auto merged = mergeWith(splitTexts(bytes), kStandardOptions, onPool);
  auto alone = mergeWith(splitTexts(bytes), kStandardOptions, Parallelism());
  if (merged.ok() != alone.ok()) std::abort();
  if (!merged) {
    if (!(merged.error() == alone.error())) std::abort();
    return;
  }
  if (!(merged.value().map == alone.value().map) || merged.value().debugId != alone.value().debugId) std::abort();
  checkResult(std::move(merged).value());
}

// The maps of a tree: one of `maps` or none for each path offered, by the
// path's hash, and each warning kept.
class HashedCalls final : public MergeCalls {
 public:
  explicit HashedCalls(const std::vector<std::string>& maps) noexcept : maps_(maps) {}
  bool load(const SourceRequest& request, std::optional<InputText>& text) override {
    const std::size_t pick = std::hash<std::string>{}(request.path) % (maps_.size() + 1);
    if (pick < maps_.size()) text = InputText::copyOf(maps_[pick]);
    return true;
  }
  bool warn(const MergeWarning& warning) override {
    warnings.push_back(warning);
    return true;
  }
  std::vector<MergeWarning> warnings;

 private:
  const std::vector<std::string>& maps_;
};

struct TreeOutcome {
  Result<MergedMap, MapError> merged;
  std::vector<MergeWarning> warnings;
};

TreeOutcome mergeTree(const std::string& root, const std::vector<std::string>& maps, const MergeOptions& options,
                      const Parallelism& parallelism) {
  MapChain chain(parallelism, options);
  chain.expect(1);
  chain.add(InputText::copyOf(root));
  HashedCalls calls(maps);
  Result<MergedMap, MapError> merged = chain.merge(&calls);
  return TreeOutcome{std::move(merged), std::move(calls.warnings)};
}

// The tree of the first text, on the pool and alone: the same map, warnings
// and ignore list, or the same error; the map passes the checks.
void checkTree(std::string_view bytes, const Parallelism& onPool) {
  std::vector<InputText> texts = splitTexts(bytes);
  if (texts.size() < 2) return;
  const std::string root(texts[0].view());
  std::vector<std::string> maps;
  for (std::size_t i = 1; i < texts.size(); ++i) maps.emplace_back(texts[i].view());
  const std::size_t hash = std::hash<std::string_view>{}(bytes);
  const bool checked = hash % 2 == 0;
  MergeOptions options = hash % 3 == 0 ? kStandardOptions : MergeOptions{};
  options.ignoreList = checked;
  options.warnings = checked;
  options.tree = true;
  options.maxDepth = 8;
  options.maxMaps = 64;
  TreeOutcome merged = mergeTree(root, maps, options, onPool);
  TreeOutcome alone = mergeTree(root, maps, options, Parallelism());
  if (merged.merged.ok() != alone.merged.ok() || !(merged.warnings == alone.warnings)) std::abort();
  if (!merged.merged) {
    if (!(merged.merged.error() == alone.merged.error())) std::abort();
    return;
  }
  if (!(merged.merged.value().map == alone.merged.value().map)) std::abort();
  if (merged.merged.value().ignoreList != alone.merged.value().ignoreList) std::abort();
  for (std::uint32_t index : merged.merged.value().ignoreList) {
    if (index >= merged.merged.value().map.sources.size()) std::abort();
  }
  checkResult(std::move(merged.merged).value());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The pool for merges of any size, as the fuzzer's texts are small.
  static WorkPool pool(2);
  static const Parallelism onPool(pool, ParallelPolicy{.mergeBytes = 0});
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  checkStandardOptions(bytes, onPool);
  checkTree(bytes, onPool);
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
  checkResult(MergedMap{std::move(merged).value()});
  return 0;
}
