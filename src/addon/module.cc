// Entry point of the Node.js add-on: defines the class SourceMap and sets it on
// the exports object of every environment that loads the module.

#include <node_api.h>

#include <cstdint>

#include "addon/call_error.h"
#include "addon/instance.h"
#include "addon/members.h"

namespace vornik::addon {
namespace {

constexpr char kClassName[] = "SourceMap";
constexpr const char* kRegistrationFailure = "Failed to register class `SourceMap` generate by struct `SourceMap`";
constexpr const char* kSourcePathFailure = "Failed to register the source path rule";
constexpr const char* kMergeStepsFailure = "Failed to register the steps of mergeMapsAsync";

constexpr napi_property_descriptor member(const char* name, napi_callback method, napi_property_attributes attributes) {
  return napi_property_descriptor{name, nullptr, method, nullptr, nullptr, nullptr, attributes, nullptr};
}

// In this order. None is writable, enumerable or configurable.
constexpr napi_property_descriptor kMembers[] = {
    member("mergeMaps", mergeMaps, napi_static),
    member("newFromExternalSourcemap", newFromExternalSourcemap, napi_static),
    member("toComment", toComment, napi_default),
    member("toExternalSourcemap", toExternalSourcemap, napi_default),
    member("toMap", toMap, napi_default),
    member("toString", toString, napi_default),
    member("toUrl", toUrl, napi_default),
    member("toBuffer", toBuffer, napi_default),
};

// JavaScript cannot construct the class: only createInstance makes objects
// of it, and only its own construction (by the constructor it instantiates,
// seen as new.target) is let through.
napi_value constructorCallback(napi_env env, napi_callback_info info) {
  napi_value newTarget = nullptr;
  if (napi_get_new_target(env, info, &newTarget) != napi_ok || !constructionAllowed(env, newTarget)) {
    napi_throw_error(env, nullptr, "Class contains no `constructor`, can not new it!");
  }
  return nullptr;
}

void throwRegistrationFailure(napi_env env, napi_status status, const char* reason = kRegistrationFailure) noexcept {
  try {
    throwCallError(env, CallError{status, reason});
  } catch (...) {
    throwOutOfMemory(env);
  }
}

napi_value registerModule(napi_env env, napi_value exports) noexcept {
  napi_value sourceMapClass = nullptr;
  napi_status status = napi_define_class(env, kClassName, sizeof kClassName - 1, constructorCallback, nullptr,
                                         sizeof kMembers / sizeof kMembers[0], kMembers, &sourceMapClass);
  if (status != napi_ok) {
    throwRegistrationFailure(env, status);
    return exports;
  }
  status = napi_set_named_property(env, exports, kClassName, sourceMapClass);
  if (status != napi_ok) {
    throwRegistrationFailure(env, status);
  } else if ((status = exportStoredSourcePath(env, exports)) != napi_ok) {
    throwRegistrationFailure(env, status, kSourcePathFailure);
  } else if ((status = exportMergeSteps(env, exports)) != napi_ok) {
    throwRegistrationFailure(env, status, kMergeStepsFailure);
  }
#if defined(VORNIK_PHASE_TIMES)
  exportPhaseTimes(env, exports);  // benchmark builds only
#endif
  return exports;
}

}  // namespace
}  // namespace vornik::addon

extern "C" {

// The Node-API version the module declares: a stable one, so that the host
// runs the module's finalizers on a later turn of the event loop and never
// inside a garbage collection. Inside a collection a finalizer is not safe
// even if it only frees memory: after each finalizer the host looks for an
// exception waiting on the module's environment, and one waits there from the
// moment a member throws until the host has thrown it into JavaScript, which
// allocates and so may collect; the host then reports it as uncaught inside
// the collection and the process aborts. The same holds for the finalizers of
// external strings on every version, so the module makes no string of its
// own memory: the host copies every string, a large one into an external
// string of its own (returned_text.cc).
//
// So a finalizer may free native memory, take its size off the host's count
// (napi_adjust_external_memory) and delete its own reference; it runs no
// JavaScript and throws nothing. Maps of objects that die in a loop that never
// yields are released before their finalizers run (LiveShares).
//
// The build sets the version (VORNIK_MODULE_API_VERSION): Node-API 9 for the
// native add-on; the experimental version for the WebAssembly one, whose host
// runs finalizers as tasks of their own, never inside a collection, and runs
// them sooner for that version.
NAPI_MODULE_EXPORT std::int32_t node_api_module_get_api_version_v1(void) { return VORNIK_MODULE_API_VERSION; }

// Called once for every environment (main thread or worker) that loads the module.
NAPI_MODULE_EXPORT napi_value napi_register_module_v1(napi_env env, napi_value exports) {
  return vornik::addon::registerModule(env, exports);
}
}
