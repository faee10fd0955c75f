#include "addon/instance.h"

#include <memory>
#include <string>
#include <utility>

#include "addon/map_share.h"
#include "addon/type_tags.h"

namespace vornik::addon {
namespace {

// One flag per thread: each JavaScript environment runs on a thread of its own,
// so a factory on one worker thread never decides how a construction on
// another thread behaves.
thread_local bool creatingInstanceFlag = false;

// Sets the flag for one construction and restores its previous value, also
// when a constructor re-enters a factory before calling its base constructor.
class CreatingInstanceScope {
 public:
  CreatingInstanceScope() noexcept : previous_(creatingInstanceFlag) { creatingInstanceFlag = true; }
  ~CreatingInstanceScope() { creatingInstanceFlag = previous_; }
  CreatingInstanceScope(const CreatingInstanceScope&) = delete;
  CreatingInstanceScope& operator=(const CreatingInstanceScope&) = delete;

 private:
  bool previous_;
};

// Takes the constructor's exception and throws it again, so that it reaches
// the caller of the factory unchanged.
void rethrowPending(napi_env env) noexcept {
  napi_value exception = nullptr;
  if (napi_get_and_clear_last_exception(env, &exception) == napi_ok) napi_throw(env, exception);
}

}  // namespace

bool creatingInstance() noexcept { return creatingInstanceFlag; }

Result<napi_value, CallError> createInstance(napi_env env, napi_value constructor,
                                             std::string_view member, HeldMap held) {
  auto share = std::make_unique<MapShare>(std::make_shared<HeldMap>(std::move(held)));
  napi_value object = nullptr;
  napi_status status;
  {
    CreatingInstanceScope scope;
    status = napi_new_instance(env, constructor, 0, nullptr, &object);
  }
  if (status == napi_pending_exception) {
    rethrowPending(env);
    return CallError{napi_pending_exception, {}};
  }
  // Without an object (a receiver that is no constructor) both calls fail.
  status = napi_type_tag_object(env, object, &kSourceMapTag);
  if (status == napi_ok) status = napi_wrap(env, object, share.get(), finalizeHeldMap, nullptr, nullptr);
  if (status != napi_ok) return CallError{status, "Failed to initialize class `" + std::string(member) + "`"};
  share.release();  // the object owns it now
  return object;
}

void finalizeHeldMap(napi_env /*env*/, void* data, void* /*hint*/) {
  delete static_cast<MapShare*>(data);
}

}  // namespace vornik::addon
