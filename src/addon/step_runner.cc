// runSteps for the native add-on: the steps run on a thread of the host's
// pool as a Node-API async work, and the callback comes at a later turn of
// the event loop. The merge's own pieces go on to the work pool from there.
//
// An environment that goes away with a step under way waits for the step
// before it tears down (the host waits for its async works): the step's end
// then calls nothing, and the job's external is finalized with the rest.

#include <cstdint>

#include "addon/merge_job.h"

namespace vornik::addon {
namespace {

constexpr char kResourceName[] = "vornik-sourcemap.mergeMapsAsync";

void execute(napi_env /*env*/, void* data) { static_cast<MergeJob*>(data)->step(false); }

// Back on the JavaScript thread. With the host tearing the environment down
// (or the work cancelled before it ran) the calls into JavaScript fail and
// are left so; the references go either way.
void complete(napi_env env, napi_status status, void* data) {
  MergeJob& job = *static_cast<MergeJob*>(data);
  napi_delete_async_work(env, job.work);
  job.work = nullptr;
  job.stepping = false;
  if (status != napi_ok && !job.exception) {
    job.exception.emplace("step cancelled");  // fits without an allocation
    job.wait = MergeWait::Done;
  }
  if (job.releaseAfterSteps) job.release(env);
  napi_value callback = nullptr;
  napi_value wait = nullptr;
  napi_value global = nullptr;
  napi_get_reference_value(env, job.callback, &callback);
  napi_delete_reference(env, job.callback);
  job.callback = nullptr;
  if (callback != nullptr && napi_create_uint32(env, static_cast<std::uint32_t>(job.wait), &wait) == napi_ok &&
      napi_get_global(env, &global) == napi_ok) {
    napi_call_function(env, global, callback, 1, &wait, nullptr);
  }
  // The last: from here on the job's external may be collected.
  napi_ref self = job.self;
  job.self = nullptr;
  napi_delete_reference(env, self);
}

}  // namespace

std::optional<CallError> runSteps(napi_env env, MergeJob& job, napi_value jobValue, napi_value callback) {
  napi_value name = nullptr;
  napi_status status = napi_create_string_utf8(env, kResourceName, sizeof kResourceName - 1, &name);
  if (status == napi_ok) status = napi_create_async_work(env, nullptr, name, execute, complete, &job, &job.work);
  if (status != napi_ok) return CallError{status, "Failed to start the merge's step"};
  status = napi_create_reference(env, jobValue, 1, &job.self);
  if (status == napi_ok) status = napi_create_reference(env, callback, 1, &job.callback);
  if (status == napi_ok) status = napi_queue_async_work(env, job.work);
  if (status != napi_ok) {
    napi_delete_async_work(env, job.work);
    job.work = nullptr;
    if (job.self != nullptr) napi_delete_reference(env, job.self);
    if (job.callback != nullptr) napi_delete_reference(env, job.callback);
    job.self = nullptr;
    job.callback = nullptr;
    return CallError{status, "Failed to start the merge's step"};
  }
  job.stepping = true;
  return std::nullopt;
}

}  // namespace vornik::addon
