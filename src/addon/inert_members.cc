// toComment and toMap: members without effect. They reach the receiver's map
// like every instance member, leave it untouched and return undefined.

#include <utility>

#include "addon/call.h"
#include "addon/member_call.h"
#include "addon/members.h"

namespace vornik::addon {
namespace {

napi_value returnUndefined(napi_env env, napi_callback_info info, ReceiverMode mode) {
  return runMember(env, [&]() -> Result<napi_value, CallError> {
    Result<CallInfo, CallError> call = getCallInfo(env, info, 0);
    if (!call) return std::move(call).error();
    Result<MapShare*, CallError> share = getReceiverMap(env, call.value().receiver, mode);
    if (!share) return std::move(share).error();
    return makeUndefined(env);
  });
}

}  // namespace

napi_value toComment(napi_env env, napi_callback_info info) { return returnUndefined(env, info, ReceiverMode::Shared); }

napi_value toMap(napi_env env, napi_callback_info info) { return returnUndefined(env, info, ReceiverMode::Exclusive); }

}  // namespace vornik::addon
