/*
 * Turns the entries of a JavaScript options object into checked C++ values, or into a CallError.
 * The readOptions template asks holdsOptions whether there is anything to read, takes the key list
 * and its length from optionKeys, and passes each index to optionAt. The OptionValue that comes
 * back goes to the matching rule, which picks one of the readers here. It only views the caller's
 * `key` string, so that string must outlive it unchanged.
 */
#include "addon/options_reader.h"

#include <cmath>

#include "addon/call.h"

namespace vornik::addon {
namespace {

constexpr const char* kReadFailed = "Failed to read the options";
// The largest whole number a JavaScript number holds exactly.
constexpr double kMaxSafeInteger = 9007199254740991.0;

}  // namespace

CallError OptionValue::wrongType(std::string_view kind) const {
  return CallError{napi_invalid_arg, "Option `" + std::string(key) + "` must be " + std::string(kind)};
}

std::optional<CallError> OptionValue::readBoolean(bool& flag) const {
  // This call doubles as the type check: Node-API does not coerce, so 0 or "true" is refused.
  if (napi_get_value_bool(env, value, &flag) != napi_ok) return wrongType("a boolean");
  return std::nullopt;
}

std::optional<CallError> OptionValue::readString(std::optional<Text>& text) const {
  if (type != napi_string) return wrongType("a string");
  Result<InputText, CallError> read = addon::readString(env, value);
  if (!read) return std::move(read).error();
  // Copied because `read` ends with this function.
  text = Text::copyOf(read.value().view());
  return std::nullopt;
}

std::optional<CallError> OptionValue::readFunction(napi_value& function) const {
  if (type != napi_function) return wrongType("a function");
  function = value;
  return std::nullopt;
}

std::optional<CallError> OptionValue::readObject(napi_value& object) const {
  // JavaScript null has a type of its own, napi_null, so it is refused here.
  if (type != napi_object) return wrongType("an object");
  object = value;
  return std::nullopt;
}

// `number` is written only once every check has passed, so a refused value such as 0 or 1.5 (whose
// floor is 1) leaves it as it was.
std::optional<CallError> OptionValue::readPositiveInteger(std::size_t& number) const {
  double read = 0;
  if (type != napi_number || napi_get_value_double(env, value, &read) != napi_ok) {
    return wrongType("a positive integer");
  }
  // NaN fails both comparisons.
  if (!(read >= 1 && read <= kMaxSafeInteger) || std::floor(read) != read) return wrongType("a positive integer");
  number = static_cast<std::size_t>(read);
  return std::nullopt;
}

Result<bool, CallError> holdsOptions(napi_env env, napi_value value) {
  napi_valuetype type = napi_undefined;
  if (napi_status status = napi_typeof(env, value, &type); status != napi_ok) return CallError{status, kReadFailed};
  if (type != napi_object) return false;
  bool isArray = false;
  if (napi_status status = napi_is_array(env, value, &isArray); status != napi_ok) {
    return CallError{status, kReadFailed};
  }
  // Arrays also report napi_object, hence the separate test.
  return !isArray;
}

Result<napi_value, CallError> optionKeys(napi_env env, napi_value object, std::uint32_t& count) {
  napi_value keys = nullptr;
  // Index keys are converted to strings because optionAt reads each key with a string call, which
  // fails on a number.
  napi_status status = napi_get_all_property_names(
      env, object, napi_key_own_only, static_cast<napi_key_filter>(napi_key_enumerable | napi_key_skip_symbols),
      napi_key_numbers_to_strings, &keys);
  if (status == napi_ok) status = napi_get_array_length(env, keys, &count);
  if (status != napi_ok) return CallError{status, kReadFailed};
  return keys;
}

Result<OptionValue, CallError> optionAt(napi_env env, napi_value object, napi_value keys, std::uint32_t index,
                                        std::string& key) {
  napi_value name = nullptr;
  if (napi_status status = napi_get_element(env, keys, index, &name); status != napi_ok) {
    return CallError{status, kReadFailed};
  }
  // The first call only measures, in bytes without the terminator. For "file" it gives 4, and the
  // second call gets room for 5, the terminator landing on the string's own.
  std::size_t length = 0;
  napi_status status = napi_get_value_string_utf8(env, name, nullptr, 0, &length);
  if (status != napi_ok) return CallError{status, kReadFailed};
  key.assign(length, '\0');
  status = napi_get_value_string_utf8(env, name, key.data(), length + 1, &length);
  if (status != napi_ok) return CallError{status, kReadFailed};
  OptionValue option{env, key, nullptr, napi_undefined};
  if (status = napi_get_property(env, object, name, &option.value); status != napi_ok) {
    return CallError{status, "Failed to read option `" + key + "`"};
  }
  if (status = napi_typeof(env, option.value, &option.type); status != napi_ok) return CallError{status, kReadFailed};
  return option;
}

}  // namespace vornik::addon
