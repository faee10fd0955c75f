// SourceMap.mergeMaps: the binding around mergeMapTexts.

#include <optional>
#include <utility>

#include "addon/call.h"
#include "addon/instance.h"
#include "addon/live_shares.h"
#include "addon/member_call.h"
#include "addon/members.h"
#include "merge/merge_map_texts.h"

namespace vornik::addon {

napi_value mergeMaps(napi_env env, napi_callback_info info) {
  return runMember(env, [&]() -> Result<napi_value, CallError> {
    Result<CallInfo, CallError> call = getCallInfo(env, info, 1);
    if (!call) return std::move(call).error();
    // Maps of objects already found dead go before this merge takes memory.
    if (LiveShares* registry = LiveShares::of(env)) registry->releaseCollected(env);
    // Each large text starts being parsed on the pool while the next one is
    // copied out of JavaScript.
    TextsAsTheyCome texts(Parallelism::process());
    Result<std::uint32_t, CallError> length = readStringList(env, call.value().argument, texts);
    if (!length) return std::move(length).error();
    // A merge needs at least one map; an empty chain has no map to return.
    if (length.value() == 0) {
      return CallError{napi_invalid_arg, "Given array is empty: at least one source map is needed"};
    }
    Result<SourceMap, MapError> merged = texts.merge();
    if (!merged) return fromMapError(merged.error());
    return createInstance(env, call.value().receiver, "mergeMaps",
                          HeldMap{std::move(merged).value(), std::nullopt});
  });
}

}  // namespace vornik::addon
