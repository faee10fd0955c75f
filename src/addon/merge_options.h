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
  napi_value onWarning = nullptr;  // called with each warning of the merge
  bool strict = false;             // a warning throws instead
  napi_value load = nullptr;       // gives the map of a source, for trees
  napi_value remapping = nullptr;  // { loader, options, flatten }: the call of vornik-sourcemap/remapping
};

// Reads the options object: a value that is no object, or an array, gives
// the defaults. Refuses, as InvalidArg naming it, an unknown key and a value
// of the wrong type; a key whose value is undefined keeps its default.
Result<MergeCallOptions, CallError> readMergeOptions(napi_env env, napi_value value);

}  // namespace vornik::addon
