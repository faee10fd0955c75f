#pragma once
// createInstance: the one way in which the module makes SourceMap objects.

#include <node_api.h>

#include <string_view>

#include "addon/call_error.h"
#include "format/encoded_map.h"
#include "model/result.h"

namespace vornik::addon {

// True for the one construction that createInstance on this thread has in
// progress in `env`, recognised by its new.target (the constructor the
// factory instantiates): the constructor callback lets it through. Any other
// construction during a factory (of the class itself inside a derived
// constructor, or a second one of the factory's constructor) is refused.
bool constructionAllowed(napi_env env, napi_value newTarget) noexcept;

// Constructs an object with `constructor` (the receiver of the static call),
// tags it, wraps `held` into it, reports the map's memory to the host and
// records the object's share in its environment's LiveShares. The
// failure reason names `member`. When the constructor threw, its exception is
// thrown again and the error has the status napi_pending_exception (nothing
// new to throw). `held` is released on every failure.
Result<napi_value, CallError> createInstance(napi_env env, napi_value constructor,
                                             std::string_view member, HeldMap held);

}  // namespace vornik::addon
