#include "addon/merge_options.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "addon/call.h"

namespace vornik::addon {
namespace {

CallError invalid(std::string reason) { return CallError{napi_invalid_arg, std::move(reason)}; }

CallError wrongType(std::string_view key, std::string_view type) {
  return invalid("Option `" + std::string(key) + "` must be " + std::string(type));
}

Result<std::string, CallError> keyText(napi_env env, napi_value key) {
  std::size_t length = 0;
  napi_status status = napi_get_value_string_utf8(env, key, nullptr, 0, &length);
  if (status != napi_ok) return CallError{status, "Failed to read the options"};
  std::string text(length, '\0');
  status = napi_get_value_string_utf8(env, key, text.data(), length + 1, &length);
  if (status != napi_ok) return CallError{status, "Failed to read the options"};
  return text;
}

Result<bool, CallError> readBoolean(napi_env env, std::string_view key, napi_value value) {
  bool flag = false;
  if (napi_get_value_bool(env, value, &flag) != napi_ok) return wrongType(key, "a boolean");
  return flag;
}

// Sets the option `key` from `value`, which is not undefined.
std::optional<CallError> setOption(napi_env env, std::string_view key, napi_value value, napi_valuetype type,
                                   MergeCallOptions& options) {
  bool* flag = key == "keepNames"          ? &options.merge.keepNames
               : key == "dropUnreferenced" ? &options.merge.dropUnreferenced
               : key == "ignoreList"       ? &options.merge.ignoreList
               : key == "strict"           ? &options.strict
                                           : nullptr;
  if (flag != nullptr) {
    Result<bool, CallError> read = readBoolean(env, key, value);
    if (!read) return std::move(read).error();
    *flag = read.value();
    return std::nullopt;
  }
  if (key == "file") {
    if (type != napi_string) return wrongType(key, "a string");
    Result<InputText, CallError> text = readString(env, value);
    if (!text) return std::move(text).error();
    options.file = Text::copyOf(text.value().view());
    return std::nullopt;
  }
  if (key == "onWarning" || key == "load") {
    if (type != napi_function) return wrongType(key, "a function");
    (key == "load" ? options.load : options.onWarning) = value;
    return std::nullopt;
  }
  if (key == "remapping") {
    if (type != napi_object) return wrongType(key, "an object");
    options.remapping = value;
    return std::nullopt;
  }
  return invalid("Unknown option `" + std::string(key) + "`");
}

bool isKnown(std::string_view key) {
  constexpr std::array<std::string_view, 8> kKnown = {"keepNames", "dropUnreferenced", "ignoreList", "strict",
                                                      "file",      "onWarning",        "load",       "remapping"};
  return std::find(kKnown.begin(), kKnown.end(), key) != kKnown.end();
}

}  // namespace

Result<MergeCallOptions, CallError> readMergeOptions(napi_env env, napi_value value) {
  MergeCallOptions options;
  napi_valuetype type = napi_undefined;
  if (value == nullptr) return options;
  if (napi_status status = napi_typeof(env, value, &type); status != napi_ok) {
    return CallError{status, "Failed to read the options"};
  }
  // Only an object that is not an array holds options: any other value after
  // the texts is an extra argument, which changes nothing, as it always did.
  bool isArray = false;
  if (type != napi_object) return options;
  if (napi_status status = napi_is_array(env, value, &isArray); status != napi_ok) {
    return CallError{status, "Failed to read the options"};
  }
  if (isArray) return options;

  napi_value keys = nullptr;
  napi_status status = napi_get_all_property_names(
      env, value, napi_key_own_only, static_cast<napi_key_filter>(napi_key_enumerable | napi_key_skip_symbols),
      napi_key_numbers_to_strings, &keys);
  if (status != napi_ok) return CallError{status, "Failed to read the options"};
  std::uint32_t count = 0;
  if (status = napi_get_array_length(env, keys, &count); status != napi_ok) {
    return CallError{status, "Failed to read the options"};
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    napi_value key = nullptr;
    napi_value option = nullptr;
    if (status = napi_get_element(env, keys, i, &key); status != napi_ok) {
      return CallError{status, "Failed to read the options"};
    }
    Result<std::string, CallError> name = keyText(env, key);
    if (!name) return std::move(name).error();
    // A getter that throws leaves its exception pending, which propagates.
    if (status = napi_get_property(env, value, key, &option); status != napi_ok) {
      return CallError{status, "Failed to read option `" + name.value() + "`"};
    }
    napi_valuetype optionType = napi_undefined;
    if (status = napi_typeof(env, option, &optionType); status != napi_ok) {
      return CallError{status, "Failed to read the options"};
    }
    if (!isKnown(name.value())) return invalid("Unknown option `" + name.value() + "`");
    if (optionType == napi_undefined) continue;
    if (std::optional<CallError> error = setOption(env, name.value(), option, optionType, options)) {
      return std::move(*error);
    }
  }
  options.merge.warnings = options.onWarning != nullptr || options.strict;
  return options;
}

}  // namespace vornik::addon
