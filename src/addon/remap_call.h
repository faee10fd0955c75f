#pragma once
// The call behind vornik-sourcemap/remapping, reached as
// SourceMap.mergeMaps(maps, { remapping: { loader, options, helpers } }).

#include <node_api.h>

#include "addon/call_error.h"
#include "base/result.h"

namespace vornik::addon {

// `maps` is the array of maps given (texts or objects, the final output's
// first); `remapping` is the option's object (RemapCallOptions, read by
// readRemapCallOptions): the `loader`, `options` (called once the tree is
// traced, it gives decodedMappings and excludeContent as the bits of a
// number, RemapResultOptions: read then, as remapping reads them) and the
// wrapper's `helpers` (RemapHelpers). Returns the result's fields as an
// array: file, mappings, names, ignoreList, sources and, unless excluded,
// sourcesContent. A failure is thrown as the class of error remapping throws
// there, or left pending when the loader or a getter threw.
Result<napi_value, CallError> remapMaps(napi_env env, napi_value maps, napi_value remapping);

}  // namespace vornik::addon
