#pragma once
// The options argument of SourceMap.mergeMaps, read and checked.

#include <node_api.h>

#include <optional>

#include "addon/call_error.h"
#include "base/result.h"
#include "merge/merge_options.h"
#include "model/text.h"

namespace vornik::addon {

struct MergeCallOptions {
  MergeOptions merge;
  std::optional<Text> file;        // written as the document's `file`
  std::optional<Text> debugId;     // written as the document's `debugId` (a UUID given)
  napi_value onWarning = nullptr;  // called with each warning of the merge
  bool strict = false;             // a warning throws instead
  napi_value load = nullptr;       // gives the map of a source, for trees
};

// Reads the options object: a value that is no object, or an array, gives
// the defaults. Refuses, as InvalidArg naming it, an unknown key and a value
// of the wrong type; a key whose value is undefined keeps its default.
Result<MergeCallOptions, CallError> readMergeOptions(napi_env env, napi_value value);

}  // namespace vornik::addon
