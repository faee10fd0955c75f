// SourceMap.mergeMaps: the binding around TextsAsTheyCome.

#include <utility>

#include "addon/call.h"
#include "addon/instance.h"
#include "addon/live_shares.h"
#include "addon/member_call.h"
#include "addon/members.h"
#include "addon/merge_options.h"
#include "merge/merge_map_texts.h"

namespace vornik::addon {
namespace {

// Hands each warning to onWarning, or with strict fails with the first.
std::optional<CallError> reportWarnings(napi_env env, const MergeCallOptions& options,
                                        const std::vector<MergeWarning>& warnings) {
  for (const MergeWarning& warning : warnings) {
    if (options.strict) {
      CallError error{napi_generic_failure,
                      mapErrorMessage(MapError{MapErrorKind::Internal, mergeWarningMessage(warning)}), warning.input};
      error.warning = warning;
      return error;
    }
    napi_value object = nullptr;
    napi_value global = nullptr;
    napi_value returned = nullptr;
    napi_status status = makeWarningObject(env, warning, &object);
    if (status == napi_ok) status = napi_get_global(env, &global);
    // What onWarning throws propagates as it is.
    if (status == napi_ok) status = napi_call_function(env, global, options.onWarning, 1, &object, &returned);
    if (status != napi_ok) return CallError{status, "Failed to call onWarning"};
  }
  return std::nullopt;
}

}  // namespace

napi_value mergeMaps(napi_env env, napi_callback_info info) {
  return runMember(env, [&]() -> Result<napi_value, CallError> {
    Result<CallInfo, CallError> call = getCallInfo(env, info, 2);
    if (!call) return std::move(call).error();
    Result<MergeCallOptions, CallError> options = readMergeOptions(env, call.value().second);
    if (!options) return std::move(options).error();
    // Maps of objects already found dead go before this merge takes memory.
    if (LiveShares* registry = LiveShares::of(env)) registry->releaseCollected(env);
    // Each large text starts being parsed on the pool while the next one is
    // copied out of JavaScript.
    TextsAsTheyCome texts(Parallelism::process(), options.value().merge);
    Result<std::uint32_t, CallError> length = readStringList(env, call.value().argument, texts);
    if (!length) return std::move(length).error();
    // A merge needs at least one map; an empty chain has no map to return.
    if (length.value() == 0) {
      return CallError{napi_invalid_arg, "Given array is empty: at least one source map is needed"};
    }
    Result<MergedMap, MapError> merged = texts.merge();
    if (!merged) return fromMapError(merged.error());
    if (std::optional<CallError> failed = reportWarnings(env, options.value(), merged.value().warnings)) {
      return std::move(*failed);
    }
    HeldMap held{std::move(merged.value().map), std::move(options.value().file), std::move(merged.value().ignoreList)};
    return createInstance(env, call.value().receiver, "mergeMaps", std::move(held));
  });
}

}  // namespace vornik::addon
