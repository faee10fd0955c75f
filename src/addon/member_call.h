#pragma once
// runMember: the frame around every member callback, which turns the first
// failure into one thrown JavaScript Error and lets no C++ exception out.

#include <node_api.h>

#include <exception>
#include <new>
#include <utility>

#include "addon/call_error.h"
#include "base/result.h"

namespace vornik::addon {

// Runs `body`, which yields the member's result or its CallError. On success
// returns the result; otherwise throws the error and returns no value (null),
// so that the caller sees the exception. A C++ exception from the body becomes
// a thrown GenericFailure: running out of memory inside a member is reported
// like any other failure instead of ending the process.
template <class Body>
napi_value runMember(napi_env env, Body&& body) noexcept {
  try {
    Result<napi_value, CallError> result = std::forward<Body>(body)();
    if (result.ok()) return result.value();
    throwCallError(env, result.error());
  } catch (const std::bad_alloc&) {
    throwOutOfMemory(env);
  } catch (const std::exception& exception) {
    throwInternalFailure(env, exception.what());
  } catch (...) {
    throwInternalFailure(env, "unknown exception");
  }
  return nullptr;
}

}  // namespace vornik::addon
