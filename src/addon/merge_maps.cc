// SourceMap.mergeMaps: the binding around MapChain.

#include <utility>

#include "addon/call.h"
#include "addon/instance.h"
#include "addon/live_shares.h"
#include "addon/member_call.h"
#include "addon/members.h"
#include "addon/merge_options.h"
#include "merge/map_chain.h"

namespace vornik::addon {
namespace {

// { importer, depth } of a request: importer null at the top.
Result<napi_value, CallError> makeContext(napi_env env, const SourceRequest& request) {
  napi_value context = nullptr;
  napi_value importer = nullptr;
  napi_value depth = nullptr;
  napi_status status = napi_create_object(env, &context);
  if (status == napi_ok) {
    status = request.importer
                 ? napi_create_string_utf8(env, request.importer->data(), request.importer->size(), &importer)
                 : napi_get_null(env, &importer);
  }
  if (status == napi_ok) status = napi_set_named_property(env, context, "importer", importer);
  if (status == napi_ok) status = napi_create_double(env, static_cast<double>(request.depth), &depth);
  if (status == napi_ok) status = napi_set_named_property(env, context, "depth", depth);
  if (status != napi_ok) return CallError{status, "Failed to make the loader's context"};
  return context;
}

// Calls load(source, context): the text of the source's map, or none for
// null and undefined. What load throws propagates as it is.
Result<std::optional<InputText>, CallError> callLoad(napi_env env, napi_value load, const SourceRequest& request) {
  napi_value arguments[2] = {nullptr, nullptr};
  napi_value global = nullptr;
  napi_value returned = nullptr;
  napi_status status = napi_create_string_utf8(env, request.path.data(), request.path.size(), &arguments[0]);
  if (status != napi_ok) return CallError{status, "Failed to call load"};
  Result<napi_value, CallError> context = makeContext(env, request);
  if (!context) return std::move(context).error();
  arguments[1] = context.value();
  if (status = napi_get_global(env, &global); status == napi_ok) {
    status = napi_call_function(env, global, load, 2, arguments, &returned);
  }
  if (status != napi_ok) return CallError{status, "Failed to call load"};
  napi_valuetype type = napi_undefined;
  if (status = napi_typeof(env, returned, &type); status != napi_ok) return CallError{status, "Failed to call load"};
  if (type == napi_undefined || type == napi_null) return std::optional<InputText>();
  if (type != napi_string) {
    return CallError{napi_string_expected, "load must return a string, null or undefined", std::nullopt, std::nullopt,
                     request.path};
  }
  Result<InputText, CallError> text = readString(env, returned);
  if (!text) return std::move(text).error();
  return std::optional<InputText>(std::move(text).value());
}

// Hands a warning to onWarning, or with strict fails with it.
std::optional<CallError> reportWarning(napi_env env, const MergeCallOptions& options, const MergeWarning& warning) {
  if (options.strict) {
    std::optional<std::string> source;
    if (!warning.source.empty()) source = warning.source;
    return CallError{
        napi_generic_failure, mapErrorMessage(MapError{MapErrorKind::Internal, mergeWarningMessage(warning)}),
        warning.input,        std::nullopt,
        std::move(source),    warning};
  }
  napi_value object = nullptr;
  napi_value global = nullptr;
  napi_value returned = nullptr;
  napi_status status = makeWarningObject(env, warning, &object);
  if (status == napi_ok) status = napi_get_global(env, &global);
  // What onWarning throws propagates as it is.
  if (status == napi_ok) status = napi_call_function(env, global, options.onWarning, 1, &object, &returned);
  if (status != napi_ok) return CallError{status, "Failed to call onWarning"};
  return std::nullopt;
}

// The merge's calls answered from JavaScript: load and onWarning. The first
// failure ends the merge and is kept.
class JsMergeCalls final : public MergeCalls {
 public:
  JsMergeCalls(napi_env env, const MergeCallOptions& options) noexcept : env_(env), options_(options) {}

  bool load(const SourceRequest& request, std::optional<InputText>& text) override {
    Result<std::optional<InputText>, CallError> loaded = callLoad(env_, options_.load, request);
    if (!loaded) return fail(std::move(loaded).error());
    text = std::move(loaded).value();
    return true;
  }
  bool warn(const MergeWarning& warning) override {
    if (std::optional<CallError> error = reportWarning(env_, options_, warning)) return fail(std::move(*error));
    return true;
  }

  std::optional<CallError> failure;

 private:
  bool fail(CallError error) {
    failure = std::move(error);
    return false;
  }

  napi_env env_;
  const MergeCallOptions& options_;
};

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
