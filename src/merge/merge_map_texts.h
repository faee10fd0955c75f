#pragma once
// mergeMapTexts: merges the maps of a build chain, given as JSON texts from the
// last transformation (element 0) back to the first, into one map.

#include <memory>
#include <vector>

#include "base/parallelism.h"
#include "base/result.h"
#include "format/input_text.h"
#include "format/map_error.h"
#include "merge/ignored_sources.h"
#include "merge/merge_options.h"
#include "model/source_map.h"

namespace vornik {

// Parses and decodes every text, then chains the maps, on the pool where
// `parallelism` sends the work there (a single text and a small merge stay
// on the calling thread). The texts are released as soon as they have been
// read.
Result<SourceMap, MapError> mergeMapTexts(std::vector<InputText> texts,
                                          const Parallelism& parallelism = Parallelism::process());

// A chain merged, before what the options ask of the result as a whole.
struct ChainedMap {
  SourceMap map;
  IgnoredSources ignored;  // read only with options.ignoreList
  std::vector<MergeWarning> warnings;
  std::optional<Text> debugId = {};  // element 0's, read only with options.carryDebugId
};

// The merged map of `chained`: the unreferenced dropped and the ignored
// sources listed, as the options ask.
MergedMap finishMerge(ChainedMap chained, const MergeOptions& options);

// A merge whose texts arrive one at a time on the calling thread (the binding
// copies them out of JavaScript one by one): each large text starts being read
// on the pool as soon as it is added, while the caller fetches the next one.
// With the default options, the result's map is that of mergeMapTexts on the
// same texts.
class TextsAsTheyCome {
 public:
  explicit TextsAsTheyCome(const Parallelism& parallelism, const MergeOptions& options = {});
  ~TextsAsTheyCome();  // waits for reads still running (a merge given up)
  TextsAsTheyCome(const TextsAsTheyCome&) = delete;
  TextsAsTheyCome& operator=(const TextsAsTheyCome&) = delete;

  // Sets the number of texts to come, before the first is added.
  void expect(std::size_t count);
  // Adds the next text, at most `count` of them.
  void add(InputText text);
  // Merges the texts added, as the options ask.
  Result<MergedMap, MapError> merge();
  // Chains the texts added, leaving the result to finishMerge (or to a tree).
  Result<ChainedMap, MapError> chain();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vornik
