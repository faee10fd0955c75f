// The add-on's rule for source paths, exported for the package's own
// JavaScript (lib/disk): the form in which a merge stores a source path, and
// offers it to `load`. Set on the exports under a registered symbol, so that
// the exports keep SourceMap as their one string key.

#include <node_api.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "addon/call.h"
#include "addon/member_call.h"
#include "addon/members.h"
#include "model/source_path.h"

namespace vornik::addon {
namespace {

constexpr char kSymbolName[] = "vornik-sourcemap.storedSourcePath";
constexpr char kFunctionName[] = "storedSourcePath";

Result<std::string, CallError> readPathArgument(napi_env env, napi_value value, const char* what) {
  napi_valuetype type = napi_undefined;
  if (napi_typeof(env, value, &type) != napi_ok || type != napi_string) {
    return CallError{napi_string_expected, std::string(what) + " must be a string"};
  }
  Result<InputText, CallError> text = readString(env, value);
  if (!text) return std::move(text).error();
  return std::string(text.value().view());
}

// `options.importer`: the stored path of the source whose map names the
// path, or none (undefined or null) for a source of the merged chain itself.
Result<std::optional<std::string>, CallError> readImporter(napi_env env, napi_value options) {
  napi_valuetype type = napi_undefined;
  if (napi_typeof(env, options, &type) != napi_ok) return CallError{napi_invalid_arg, "Failed to read the options"};
  if (type == napi_undefined || type == napi_null) return std::optional<std::string>();
  if (type != napi_object) return CallError{napi_object_expected, "The options must be an object"};
  napi_value importer = nullptr;
  const napi_status status = napi_get_named_property(env, options, "importer", &importer);
  if (status != napi_ok) return CallError{status, "Failed to read the options"};
  if (napi_typeof(env, importer, &type) != napi_ok) return CallError{napi_invalid_arg, "Failed to read the options"};
  if (type == napi_undefined || type == napi_null) return std::optional<std::string>();
  Result<std::string, CallError> path = readPathArgument(env, importer, "Option `importer`");
  if (!path) return std::move(path).error();
  return std::optional<std::string>(std::move(path).value());
}

// storedSourcePath(path, options): `path` as a merge stores it; with
// `options.importer`, as a merge offers a source that the map loaded for
// `importer` names, resolved against the importer's folder.
napi_value storedSourcePathCallback(napi_env env, napi_callback_info info) {
  return runMember(env, [&]() -> Result<napi_value, CallError> {
    Result<CallInfo, CallError> call = getCallInfo(env, info, 2);
    if (!call) return std::move(call).error();
    Result<std::string, CallError> path = readPathArgument(env, call.value().argument, "The path");
    if (!path) return std::move(path).error();
    Result<std::optional<std::string>, CallError> importer = readImporter(env, call.value().second);
    if (!importer) return std::move(importer).error();
    const std::string stored = importer.value() ? storedSourcePath(resolveAgainst(*importer.value(), path.value()), "")
                                                : storedSourcePath(path.value(), "");
    napi_value result = nullptr;
    const napi_status status = napi_create_string_utf8(env, stored.data(), stored.size(), &result);
    if (status != napi_ok) return CallError{status, "Failed to create a string"};
    return result;
  });
}

}  // namespace

napi_status exportStoredSourcePath(napi_env env, napi_value exports) {
  napi_value key = nullptr;
  napi_status status = node_api_symbol_for(env, kSymbolName, sizeof kSymbolName - 1, &key);
  if (status != napi_ok) return status;
  napi_value function = nullptr;
  status =
      napi_create_function(env, kFunctionName, sizeof kFunctionName - 1, storedSourcePathCallback, nullptr, &function);
  if (status != napi_ok) return status;
  // Read-only, non-enumerable and non-configurable, as the class's members.
  const napi_property_descriptor property{nullptr, key, nullptr, nullptr, nullptr, function, napi_default, nullptr};
  return napi_define_properties(env, exports, 1, &property);
}

}  // namespace vornik::addon
