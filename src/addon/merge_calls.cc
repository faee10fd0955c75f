/*
 * Carries a merge's questions to JavaScript functions and their answers back. The merge calls load
 * or warn on JsMergeCalls; load builds the arguments, calls the function and passes what it
 * returned to readLoadedMap, while warn leaves its work to reportWarning. The free functions hold
 * no state and return their errors as CallError values. The methods store such an error in failure
 * and return false, so the caller must look at failure before it uses the merge's own result, as
 * mergeMaps does.
 */
#include "addon/merge_calls.h"

#include <string>
#include <utility>

#include "addon/call.h"

namespace vornik::addon {

Result<napi_value, CallError> makeLoadContext(napi_env env, const SourceRequest& request) {
  napi_value context = nullptr;
  napi_value importer = nullptr;
  napi_value depth = nullptr;
  napi_status status = napi_create_object(env, &context);
  if (status == napi_ok) {
    // Only an absent importer becomes null; one that is present but empty is still passed as an
    // empty string.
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

Result<std::optional<InputText>, CallError> readLoadedMap(napi_env env, napi_value value,
                                                          const SourceRequest& request) {
  napi_valuetype type = napi_undefined;
  if (napi_status status = napi_typeof(env, value, &type); status != napi_ok) {
    return CallError{status, "Failed to call load"};
  }
  // "No map" is a successful answer, so it is an empty optional inside a good Result. An empty
  // string is not treated this way: it goes on to readString as a text.
  if (type == napi_undefined || type == napi_null) return std::optional<InputText>();
  if (type != napi_string) {
    return CallError{napi_string_expected, "load must return a string, null or undefined", std::nullopt, std::nullopt,
                     request.path};
  }
  Result<InputText, CallError> text = readString(env, value);
  if (!text) return std::move(text).error();
  return std::optional<InputText>(std::move(text).value());
}

std::optional<CallError> reportWarning(napi_env env, bool strict, napi_value onWarning, const MergeWarning& warning) {
  if (strict) {
    // An empty source becomes no source at all, so the error does not claim to name one.
    std::optional<std::string> source;
    if (!warning.source.empty()) source = warning.source;
    return CallError{
        napi_generic_failure, mapErrorMessage(MapError{MapErrorKind::Internal, mergeWarningMessage(warning)}),
        warning.input,        std::nullopt,
        std::move(source),    warning};
  }
  // From here onWarning must be a function. readMergeOptions turns merge.warnings on only for
  // strict or a given onWarning, and strict has returned above.
  napi_value object = nullptr;
  napi_value global = nullptr;
  napi_value returned = nullptr;
  napi_status status = makeWarningObject(env, warning, &object);
  if (status == napi_ok) status = napi_get_global(env, &global);
  if (status == napi_ok) status = napi_call_function(env, global, onWarning, 1, &object, &returned);
  if (status != napi_ok) return CallError{status, "Failed to call onWarning"};
  return std::nullopt;
}

// Calls load(source, context). What load throws propagates as it is.
bool JsMergeCalls::load(const SourceRequest& request, std::optional<InputText>& text) {
  napi_value arguments[2] = {nullptr, nullptr};
  napi_value global = nullptr;
  napi_value returned = nullptr;
  napi_status status = napi_create_string_utf8(env_, request.path.data(), request.path.size(), &arguments[0]);
  if (status != napi_ok) return fail(CallError{status, "Failed to call load"});
  Result<napi_value, CallError> context = makeLoadContext(env_, request);
  if (!context) return fail(std::move(context).error());
  arguments[1] = context.value();
  if (status = napi_get_global(env_, &global); status == napi_ok) {
    status = napi_call_function(env_, global, options_.load, 2, arguments, &returned);
  }
  if (status != napi_ok) return fail(CallError{status, "Failed to call load"});
  Result<std::optional<InputText>, CallError> loaded = readLoadedMap(env_, returned, request);
  if (!loaded) return fail(std::move(loaded).error());
  // The caller's text is written only on success; each failure above leaves it as it was.
  text = std::move(loaded).value();
  return true;
}

bool JsMergeCalls::warn(const MergeWarning& warning) {
  if (std::optional<CallError> error = reportWarning(env_, options_.strict, options_.onWarning, warning)) {
    return fail(std::move(*error));
  }
  return true;
}

}  // namespace vornik::addon
