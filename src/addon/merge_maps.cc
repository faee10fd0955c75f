// SourceMap.mergeMaps: the binding around TextsAsTheyCome.

#include <utility>

#include "addon/call.h"
#include "addon/instance.h"
#include "addon/live_shares.h"
#include "addon/member_call.h"
#include "addon/members.h"
#include "addon/merge_options.h"
#include "addon/remap_call.h"
#include "merge/merge_map_texts.h"
#include "merge/source_tree.h"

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
    CallError error{napi_string_expected, "load must return a string, null or undefined"};
    error.source = request.path;
    return error;
  }
  Result<InputText, CallError> text = readString(env, returned);
  if (!text) return std::move(text).error();
  return std::optional<InputText>(std::move(text).value());
}

// The chained map's sources offered to load, level by level, and the maps
// it gives merged in their places.
Result<MergedMap, CallError> mergeTree(napi_env env, const MergeCallOptions& options, ChainedMap chained) {
  SourceTree tree(std::move(chained), options.merge, Parallelism::process());
  while (!tree.level().empty()) {
    const std::size_t count = tree.level().size();
    for (std::size_t i = 0; i < count; ++i) {
      Result<std::optional<InputText>, CallError> text = callLoad(env, options.load, tree.level()[i]);
      if (!text) return std::move(text).error();
      if (text.value()) tree.provide(i, std::move(*text.value()));
    }
    if (std::optional<MapError> error = tree.advance()) return fromMapError(*error);
  }
  Result<MergedMap, MapError> merged = tree.merge();
  if (!merged) return fromMapError(merged.error());
  return std::move(merged).value();
}

}  // namespace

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
    TextsAsTheyCome texts(Parallelism::process(), options.value().merge);
    Result<std::uint32_t, CallError> length = readStringList(env, call.value().argument, texts);
    if (!length) return std::move(length).error();
    // A merge needs at least one map; an empty chain has no map to return.
    if (length.value() == 0) {
      return CallError{napi_invalid_arg, "Given array is empty: at least one source map is needed"};
    }
    Result<ChainedMap, MapError> chained = texts.chain();
    if (!chained) return fromMapError(chained.error());
    if (std::optional<CallError> failed = reportWarnings(env, options.value(), chained.value().warnings)) {
      return std::move(*failed);
    }
    Result<MergedMap, CallError> merged =
        options.value().load == nullptr
            ? Result<MergedMap, CallError>(finishMerge(std::move(chained).value(), options.value().merge))
            : mergeTree(env, options.value(), std::move(chained).value());
    if (!merged) return std::move(merged).error();
    HeldMap held{std::move(merged.value().map), std::move(options.value().file), std::move(merged.value().ignoreList)};
    return createInstance(env, call.value().receiver, "mergeMaps", std::move(held));
  });
}

}  // namespace vornik::addon
