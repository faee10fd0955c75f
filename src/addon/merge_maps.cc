// SourceMap.mergeMaps: the binding around MapChain.

#include <utility>

#include "addon/call.h"
#include "addon/instance.h"
#include "addon/live_shares.h"
#include "addon/member_call.h"
#include "addon/members.h"
#include "addon/merge_calls.h"
#include "addon/merge_options.h"
#include "addon/remap_call.h"
#include "merge/map_chain.h"

namespace vornik::addon {

napi_value mergeMaps(napi_env env, napi_callback_info info) {
  return runMember(env, [&]() -> Result<napi_value, CallError> {
    Result<CallInfo, CallError> call = getCallInfo(env, info, 2);
    if (!call) return std::move(call).error();
    Result<MergeCallOptions, CallError> options = readMergeOptions(env, call.value().second);
    if (!options) return std::move(options).error();
    // The drop-in's call takes maps of its own kinds and returns no SourceMap.
    if (options.value().remapping != nullptr) return remapMaps(env, call.value().argument, options.value().remapping);
    // Maps of objects already found dead go before this merge takes memory.
    if (LiveShares* registry = LiveShares::of(env)) registry->releaseCollected(env);
    // Each large text starts being parsed on the pool while the next one is
    // copied out of JavaScript.
    MapChain chain(Parallelism::process(), options.value().merge);
    Result<std::uint32_t, CallError> length = readStringList(env, call.value().argument, chain);
    if (!length) return std::move(length).error();
    // A merge needs at least one map; an empty chain has no map to return.
    if (length.value() == 0) {
      return CallError{napi_invalid_arg, "Given array is empty: at least one source map is needed"};
    }
    JsMergeCalls calls(env, options.value());
    Result<MergedMap, MapError> merged = chain.merge(&calls);
    if (calls.failure) return std::move(*calls.failure);
    if (!merged) return fromMapError(merged.error());
    merged.value().file = std::move(options.value().file);
    // A debugId given is written; else element 0's, when it is carried.
    if (options.value().debugId) merged.value().debugId = std::move(options.value().debugId);
    return createInstance(env, call.value().receiver, "mergeMaps", std::move(merged).value());
  });
}

}  // namespace vornik::addon
