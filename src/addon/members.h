#pragma once
// The callbacks of the SourceMap class's members.

#include <node_api.h>

namespace vornik::addon {

// Static: merges an array of input map texts into a new SourceMap object.
napi_value mergeMaps(napi_env env, napi_callback_info info);
// Static: a new SourceMap object holding a copy of the map behind an external.
napi_value newFromExternalSourcemap(napi_env env, napi_callback_info info);

// Prototype: return undefined and leave the map untouched.
napi_value toComment(napi_env env, napi_callback_info info);
napi_value toMap(napi_env env, napi_callback_info info);
// Prototype: an external handle that shares the receiver's map.
napi_value toExternalSourcemap(napi_env env, napi_callback_info info);
// Prototype: the map as a JSON document, and as a data URL of that document.
napi_value toString(napi_env env, napi_callback_info info);
napi_value toUrl(napi_env env, napi_callback_info info);
// Prototype: the JSON document's UTF-8 bytes in a Buffer, with no string made.
napi_value toBuffer(napi_env env, napi_callback_info info);

// Sets the source path rule, storedSourcePath(path, options), on the exports
// under Symbol.for("vornik-sourcemap.storedSourcePath"): for the package's
// own JavaScript, no part of the documented interface.
napi_status exportStoredSourcePath(napi_env env, napi_value exports);

// Sets the steps of SourceMap.mergeMapsAsync on the exports under
// Symbol.for("vornik-sourcemap.mergeSteps"), for the package's own
// JavaScript (lib/merge_async.js), which defines mergeMapsAsync on them.
napi_status exportMergeSteps(napi_env env, napi_value exports);

#if defined(VORNIK_PHASE_TIMES)
// Benchmark builds only: sets phaseTimes() on the exports.
void exportPhaseTimes(napi_env env, napi_value exports);
#endif

}  // namespace vornik::addon
