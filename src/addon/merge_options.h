#pragma once
// The options argument of SourceMap.mergeMaps, read and checked.

#include <node_api.h>

#include <cstdint>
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
  napi_value remapping = nullptr;  // the call of vornik-sourcemap/remapping: RemapCallOptions
};

// Reads the options object: a value that is no object, or an array, gives
// the defaults. Refuses, as InvalidArg naming it, an unknown key and a value
// of the wrong type; a key whose value is undefined keeps its default.
Result<MergeCallOptions, CallError> readMergeOptions(napi_env env, napi_value value);

// The functions of lib/remapping_call.js that the drop-in's call takes
// (the `helpers` of RemapCallOptions, an array of them in this order).
struct RemapHelpers {
  napi_value flatten = nullptr;  // reads decoded mappings into a Uint32Array (addon/remap_input.h)
  napi_value append = nullptr;   // append(array, ...values): the values pushed onto array (null: a new one)
  napi_value ask = nullptr;      // ask(loader, importer, depth, path): the loader's answer (remap_call.cc)
  napi_value fields = nullptr;   // fields(file, mappings, ...lists): the result's fields (remap_call.cc)
};

// The `remapping` option of mergeMaps: the call of vornik-sourcemap/remapping.
struct RemapCallOptions {
  napi_value loader = nullptr;      // remapping's loader as given (none: undefined)
  napi_value options = nullptr;     // gives remapping's options as a number (RemapResultOptions) when called
  napi_value helperList = nullptr;  // `helpers`: the array of RemapHelpers' functions
  RemapHelpers helpers;             // read from it
};

// Reads the `remapping` option as readMergeOptions reads its own, and
// refuses one without the function `options` and the array `helpers` of
// the functions of RemapHelpers.
Result<RemapCallOptions, CallError> readRemapCallOptions(napi_env env, napi_value value);

// remapping's options, as its result reads them. RemapCallOptions::options
// gives them as one number, each option's truthiness a bit of it: 1 for
// decodedMappings, 2 for excludeContent.
struct RemapResultOptions {
  bool decodedMappings = false;  // the result's mappings as arrays of segments
  bool excludeContent = false;   // no sourcesContent in the result

  static constexpr std::uint32_t kDecodedMappings = 1;
  static constexpr std::uint32_t kExcludeContent = 2;
};

}  // namespace vornik::addon
