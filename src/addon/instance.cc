#include "addon/instance.h"

#include <memory>
#include <string>
#include <utility>

#include "addon/live_shares.h"
#include "addon/map_share.h"
#include "addon/type_tags.h"

namespace vornik::addon {
namespace {

// The construction that createInstance has in progress on this thread. Each
// JavaScript environment runs on a thread of its own, so a factory on one
// worker thread never decides how a construction on another thread behaves.
struct Construction {
  napi_env env = nullptr;
  napi_value constructor = nullptr;
};
thread_local Construction currentConstruction;

// Records one construction and restores the previous record, also when a
// constructor re-enters a factory before calling its base constructor.
class ConstructionScope {
 public:
  ConstructionScope(napi_env env, napi_value constructor) noexcept : previous_(currentConstruction) {
    currentConstruction = Construction{env, constructor};
  }
  ~ConstructionScope() { currentConstruction = previous_; }
  ConstructionScope(const ConstructionScope&) = delete;
  ConstructionScope& operator=(const ConstructionScope&) = delete;

 private:
  Construction previous_;
};

// Takes the constructor's exception and throws it again, so that it reaches
// the caller of the factory unchanged.
void rethrowPending(napi_env env) noexcept {
  napi_value exception = nullptr;
  if (napi_get_and_clear_last_exception(env, &exception) == napi_ok) napi_throw(env, exception);
}

}  // namespace

bool constructionAllowed(napi_env env, napi_value newTarget) noexcept {
  Construction& construction = currentConstruction;
  if (construction.env != env || construction.constructor == nullptr || newTarget == nullptr) return false;
  bool same = false;
  if (napi_strict_equals(env, newTarget, construction.constructor, &same) != napi_ok || !same) return false;
  // One construction is let through: a second one with the same new.target
  // (a derived constructor constructing itself) is not the factory's.
  construction.constructor = nullptr;
  return true;
}

Result<napi_value, CallError> createInstance(napi_env env, napi_value constructor, std::string_view member,
                                             HeldMap held) {
  auto share = std::make_unique<MapShare>(std::make_shared<HeldMap>(std::move(held)));
  napi_value object = nullptr;
  napi_status status;
  {
    ConstructionScope scope(env, constructor);
    status = napi_new_instance(env, constructor, 0, nullptr, &object);
  }
  if (status == napi_pending_exception) {
    rethrowPending(env);
    return CallError{napi_pending_exception, {}};
  }
  // Without an object (a receiver that is no constructor) both calls fail.
  // The wrap's weak reference to the object lets the registry see it die.
  LiveShares* registry = LiveShares::of(env);
  status = napi_type_tag_object(env, object, &kSourceMapTag);
  if (status == napi_ok) {
    status = napi_wrap(env, object, share.get(), finalizeMapShare, nullptr, registry ? &share->value : nullptr);
  }
  if (status != napi_ok) return CallError{status, "Failed to initialize class `" + std::string(member) + "`"};
  MapShare* owned = share.release();  // the object owns it now
  owned->report(env);
  if (registry) registry->track(owned);
  return object;
}

}  // namespace vornik::addon
