// External handles: toExternalSourcemap makes one that shares an object's map,
// newFromExternalSourcemap makes a new object from a copy of the map behind one.

#include <memory>
#include <utility>

#include "addon/call.h"
#include "addon/instance.h"
#include "addon/live_shares.h"
#include "addon/map_share.h"
#include "addon/member_call.h"
#include "addon/members.h"
#include "addon/type_tags.h"

namespace vornik::addon {
namespace {

// The handle behind `value`, refusing a value that is not an external and an
// external that another module made (recognised by its tag, without looking
// at its data).
Result<const MapShare*, CallError> getMapHandle(napi_env env, napi_value value) {
  void* data = nullptr;
  const napi_status status = napi_get_value_external(env, value, &data);
  if (status != napi_ok) return CallError{status, "Failed to get external value"};
  bool isMapHandle = false;
  if (napi_check_object_type_tag(env, value, &kMapHandleTag, &isMapHandle) != napi_ok || !isMapHandle) {
    return CallError{napi_invalid_arg, "Given external value holds no source map of this module"};
  }
  return static_cast<const MapShare*>(data);
}

}  // namespace

napi_value toExternalSourcemap(napi_env env, napi_callback_info info) {
  return runMember(env, [&]() -> Result<napi_value, CallError> {
    Result<CallInfo, CallError> call = getCallInfo(env, info, 0);
    if (!call) return std::move(call).error();
    Result<MapShare*, CallError> share = getReceiverMap(env, call.value().receiver, ReceiverMode::Shared);
    if (!share) return std::move(share).error();

    if (LiveShares* registry = LiveShares::of(env)) registry->releaseCollected(env);
    std::unique_ptr<MapShare> handle = share.value()->share();
    napi_value external = nullptr;
    napi_status status = napi_create_external(env, handle.get(), finalizeMapShare, nullptr, &external);
    if (status != napi_ok) return CallError{status, "Create external value failed"};
    MapShare* owned = handle.release();  // the external owns it now
    owned->report(env);
    status = napi_type_tag_object(env, external, &kMapHandleTag);
    if (status != napi_ok) return CallError{status, "Create external value failed"};
    // A weak reference, which lets the registry see the external die.
    LiveShares* registry = LiveShares::of(env);
    if (registry && napi_create_reference(env, external, 0, &owned->value) == napi_ok) registry->track(owned);
    return external;
  });
}

napi_value newFromExternalSourcemap(napi_env env, napi_callback_info info) {
  return runMember(env, [&]() -> Result<napi_value, CallError> {
    Result<CallInfo, CallError> call = getCallInfo(env, info, 1);
    if (!call) return std::move(call).error();
    Result<const MapShare*, CallError> handle = getMapHandle(env, call.value().argument);
    if (!handle) return std::move(handle).error();
    if (LiveShares* registry = LiveShares::of(env)) registry->releaseCollected(env);
    return createInstance(env, call.value().receiver, "newFromExternalSourcemap", handle.value()->held().deepCopy());
  });
}

}  // namespace vornik::addon
