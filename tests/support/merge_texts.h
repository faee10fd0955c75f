#pragma once
// What the C++ tests, the fuzzers and the benchmarks use to run a whole
// merge: mergeMapTexts on texts at hand, and TableCalls, the calls of a merge
// answered from a table of maps.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/parallelism.h"
#include "base/result.h"
#include "format/input_text.h"
#include "format/map_error.h"
#include "merge/map_chain.h"
#include "merge/merge_options.h"
#include "model/source_map.h"

namespace vornik::testing_support {

// The merged map of `texts` (element 0 the map of the last transformation),
// with the default options; the texts are released as soon as they are read.
inline Result<SourceMap, MapError> mergeMapTexts(std::vector<InputText> texts,
                                                 const Parallelism& parallelism = Parallelism::process()) {
  MapChain chain(parallelism);
  chain.expect(texts.size());
  for (InputText& text : texts) chain.add(std::move(text));
  texts.clear();
  Result<MergedMap, MapError> merged = chain.merge();
  if (!merged) return std::move(merged).error();
  return std::move(merged.value().map);
}

// Gives the map of each path that `maps` (path -> text) holds, none for any
// other path, and keeps each request and each warning in the order made.
class TableCalls final : public MergeCalls {
 public:
  explicit TableCalls(std::map<std::string, std::string> maps = {}) : maps_(std::move(maps)) {}

  bool load(const SourceRequest& request, std::optional<InputText>& text) override {
    offered.push_back(request);
    if (auto it = maps_.find(request.path); it != maps_.end()) text = InputText::copyOf(it->second);
    return true;
  }
  bool warn(const MergeWarning& warning) override {
    warnings.push_back(warning);
    return true;
  }

  std::vector<SourceRequest> offered;
  std::vector<MergeWarning> warnings;

 private:
  std::map<std::string, std::string> maps_;
};

}  // namespace vornik::testing_support
