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

// The options of the rule: `importer`, the stored path of the source whose
// map names the path, or none (undefined or null) for a source of the merged
// chain itself; `keepPaths`, a merge's option; `sourceRoot`, the root of the
// map that names the path, as a merge with the option sourceRoot joins it
// (none: undefined or null).
struct PathOptions {
  std::optional<std::string> importer;
  bool keepPaths = false;
  std::optional<std::string> sourceRoot;
};

// The named property `key` of `options`, or none when it is undefined or null.
Result<std::optional<napi_value>, CallError> readOption(napi_env env, napi_value options, const char* key,
                                                        napi_valuetype& type) {
  napi_value value = nullptr;
  const napi_status status = napi_get_named_property(env, options, key, &value);
  if (status != napi_ok) return CallError{status, "Failed to read the options"};
  if (napi_typeof(env, value, &type) != napi_ok) return CallError{napi_invalid_arg, "Failed to read the options"};
  if (type == napi_undefined || type == napi_null) return std::optional<napi_value>();
  return std::optional<napi_value>(value);
}

Result<std::optional<std::string>, CallError> readPathOption(napi_env env, napi_value options, const char* key,
                                                             const char* what) {
  napi_valuetype type = napi_undefined;
  Result<std::optional<napi_value>, CallError> value = readOption(env, options, key, type);
  if (!value) return std::move(value).error();
  if (!value.value()) return std::optional<std::string>();
  Result<std::string, CallError> path = readPathArgument(env, *value.value(), what);
  if (!path) return std::move(path).error();
  return std::optional<std::string>(std::move(path).value());
}

Result<PathOptions, CallError> readPathOptions(napi_env env, napi_value options) {
  napi_valuetype type = napi_undefined;
  if (napi_typeof(env, options, &type) != napi_ok) return CallError{napi_invalid_arg, "Failed to read the options"};
  if (type == napi_undefined || type == napi_null) return PathOptions{};
  if (type != napi_object) return CallError{napi_object_expected, "The options must be an object"};
  PathOptions read;
  Result<std::optional<std::string>, CallError> importer =
      readPathOption(env, options, "importer", "Option `importer`");
  if (!importer) return std::move(importer).error();
  read.importer = std::move(importer).value();
  Result<std::optional<std::string>, CallError> root =
      readPathOption(env, options, "sourceRoot", "Option `sourceRoot`");
  if (!root) return std::move(root).error();
  read.sourceRoot = std::move(root).value();
  Result<std::optional<napi_value>, CallError> keep = readOption(env, options, "keepPaths", type);
  if (!keep) return std::move(keep).error();
  if (keep.value() && (type != napi_boolean || napi_get_value_bool(env, *keep.value(), &read.keepPaths) != napi_ok)) {
    return CallError{napi_boolean_expected, "Option `keepPaths` must be a boolean"};
  }
  return read;
}

// storedSourcePath(path, options): `path` as a merge stores it; with
// `options.importer`, as a merge offers a source that the map loaded for
// `importer` names, resolved against the importer's folder; with
// `options.sourceRoot`, joined to that root first; with `options.keepPaths`,
// in the form a merge with keepPaths keeps it.
napi_value storedSourcePathCallback(napi_env env, napi_callback_info info) {
  return runMember(env, [&]() -> Result<napi_value, CallError> {
    Result<CallInfo, CallError> call = getCallInfo(env, info, 2);
    if (!call) return std::move(call).error();
    Result<std::string, CallError> path = readPathArgument(env, call.value().argument, "The path");
    if (!path) return std::move(path).error();
    Result<PathOptions, CallError> options = readPathOptions(env, call.value().second);
    if (!options) return std::move(options).error();
    const PathOptions& o = options.value();
    std::string given = o.sourceRoot ? joinSourceRoot(*o.sourceRoot, path.value()) : std::move(path).value();
    if (o.importer) given = resolveAgainst(*o.importer, given, o.keepPaths);
    const std::string stored = o.keepPaths ? keptSourcePath(given) : storedSourcePath(given, "");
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
