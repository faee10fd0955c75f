#pragma once
// mergeMapTexts: merges the maps of a build chain, given as JSON texts from the
// last transformation (element 0) back to the first, into one map.

#include <memory>
#include <vector>

#include "format/input_text.h"
#include "format/map_error.h"
#include "merge/work_pool.h"
#include "model/result.h"
#include "model/source_map.h"

namespace vornik {

// Merges of fewer input bytes than this run wholly on the calling thread when
// no pool is given.
inline constexpr std::size_t kPoolThresholdBytes = 512 * 1024;

// Parses and decodes every text on `pool` (a single text on the calling
// thread), then chains the maps on the calling thread. The texts are released
// as soon as they have been read.
Result<SourceMap, MapError> mergeMapTexts(std::vector<InputText> texts, WorkPool& pool);
// The same on the process-wide pool, or on the calling thread for a single
// text or fewer than kPoolThresholdBytes in all.
Result<SourceMap, MapError> mergeMapTexts(std::vector<InputText> texts);
// The same on `pool`, or all on the calling thread when it is null.
Result<SourceMap, MapError> mergeMapTexts(std::vector<InputText> texts, WorkPool* pool);

// A merge whose texts arrive one at a time on the calling thread (the binding
// copies them out of JavaScript one by one): each large text starts being read
// on the pool as soon as it is added, while the caller fetches the next one.
// The result is that of mergeMapTexts on the same texts.
class TextsAsTheyCome {
 public:
  // Texts of this size or more start being read when they are added.
  static constexpr std::size_t kEarlyReadBytes = 256 * 1024;

  explicit TextsAsTheyCome(std::size_t count);
  ~TextsAsTheyCome();  // waits for reads still running (a merge given up)
  TextsAsTheyCome(const TextsAsTheyCome&) = delete;
  TextsAsTheyCome& operator=(const TextsAsTheyCome&) = delete;

  // Adds the next text, at most `count` of them.
  void add(InputText text);
  // Merges the texts added.
  Result<SourceMap, MapError> merge();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vornik
