#pragma once
// createInstance: the one way in which the module makes SourceMap objects.

#include <node_api.h>

#include <string_view>

#include "addon/call_error.h"
#include "format/encoded_map.h"
#include "model/result.h"

namespace vornik::addon {

// True only while createInstance on this thread has napi_new_instance in
// progress: the constructor callback then lets the construction through.
bool creatingInstance() noexcept;

// Constructs an object with `constructor` (the receiver of the static call),
// tags it and wraps `held` into it. The failure reason names `member`. When the
// constructor threw, its exception is thrown again and the error has the
// status napi_pending_exception (nothing new to throw). `held` is released on
// every failure.
Result<napi_value, CallError> createInstance(napi_env env, napi_value constructor,
                                             std::string_view member, HeldMap held);

// The finalizer of SourceMap objects: releases the object's share of its map.
void finalizeHeldMap(napi_env env, void* data, void* hint);

}  // namespace vornik::addon
