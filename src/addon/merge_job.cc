#include "addon/merge_job.h"

#include <exception>
#include <new>
#include <string>

namespace vornik::addon {
namespace {

// Keeps `what` as the text of the exception; "out of memory" when even that
// cannot be kept (it fits in a string without an allocation).
void keepException(std::optional<std::string>& exception, const char* what) noexcept {
  try {
    exception.emplace(what);
  } catch (...) {
    exception.emplace("out of memory");
  }
}

}  // namespace

void MergeJob::step(bool oneStep) noexcept {
  try {
    wait = chain->proceed(oneStep);
    return;
  } catch (const std::bad_alloc&) {
    keepException(exception, "out of memory");
  } catch (const std::exception& thrown) {
    keepException(exception, thrown.what());
  } catch (...) {
    keepException(exception, "unknown exception");
  }
  wait = MergeWait::Done;
}

void MergeJob::release(napi_env env) noexcept {
  if (stepping) {
    releaseAfterSteps = true;
    return;
  }
  chain.reset();
  part = InputText();
  if (onWarning != nullptr) {
    napi_delete_reference(env, onWarning);
    onWarning = nullptr;
  }
}

}  // namespace vornik::addon
