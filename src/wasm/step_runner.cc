// runSteps for the WebAssembly build, which has no thread to give the work
// to: one step runs on the calling thread, and the callback is called before
// runSteps returns, so that the package's JavaScript lets the event loop turn
// between the steps. A step that ends the call (running out of memory) leaves
// `stepping` set: the job's memory is in the state the step left it in, so
// nothing of it is freed afterwards.

#include <cstdint>

#include "addon/merge_job.h"

namespace vornik::addon {

std::optional<CallError> runSteps(napi_env env, MergeJob& job, napi_value /*jobValue*/, napi_value callback) {
  job.stepping = true;
  job.step(true);
  job.stepping = false;
  napi_value wait = nullptr;
  napi_value global = nullptr;
  napi_status status = napi_create_uint32(env, static_cast<std::uint32_t>(job.wait), &wait);
  if (status == napi_ok) status = napi_get_global(env, &global);
  if (status == napi_ok) status = napi_call_function(env, global, callback, 1, &wait, nullptr);
  if (status != napi_ok) return CallError{status, "Failed to call the merge's callback"};
  return std::nullopt;
}

}  // namespace vornik::addon
