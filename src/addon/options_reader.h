#pragma once
// readOptions: the one reader of an options object, which every entry point
// shares; each entry point gives the table of the options it takes.

#include <node_api.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "addon/call_error.h"
#include "base/result.h"
#include "format/input_text.h"

namespace vornik::addon {

// The value of one option as read: its key, the value and its type, and the
// readers of the kinds of value an option takes. Each reader refuses a value
// of another kind with InvalidArg, "Option `<key>` must be <kind>".
struct OptionValue {
  napi_env env;
  std::string_view key;
  napi_value value;
  napi_valuetype type;

  std::optional<CallError> readBoolean(bool& flag) const;
  std::optional<CallError> readString(std::optional<Text>& text) const;
  std::optional<CallError> readFunction(napi_value& function) const;
  // An object (an array too).
  std::optional<CallError> readObject(napi_value& object) const;
  // A whole number from 1 to 2^53 - 1.
  std::optional<CallError> readPositiveInteger(std::size_t& number) const;
  CallError wrongType(std::string_view kind) const;
};

// One option of an entry point: its key, and how its value (never
// undefined) is read into the entry point's options.
template <class Options>
struct OptionRule {
  std::string_view key;
  std::optional<CallError> (*read)(const OptionValue& value, Options& options);
};

// The own enumerable string keys of `object`, in order.
Result<napi_value, CallError> optionKeys(napi_env env, napi_value object, std::uint32_t& count);
// Key `index` of `keys`, and the value of that key of `object` with its type.
// A getter that throws leaves its exception pending, which propagates.
Result<OptionValue, CallError> optionAt(napi_env env, napi_value object, napi_value keys, std::uint32_t index,
                                        std::string& key);

// Reads the options object `value` into `options` by `rules`: a value that
// is no object, or an array, gives the defaults (any other value after an
// entry point's arguments is an extra argument, which changes nothing). An
// unknown key is refused as InvalidArg naming it, "Unknown option `<key>`";
// a key whose value is undefined keeps its default.
template <class Options>
std::optional<CallError> readOptions(napi_env env, napi_value value, std::span<const OptionRule<Options>> rules,
                                     Options& options);

// ---- Definitions of the templates ----

// Whether `value` holds options: an object that is no array.
Result<bool, CallError> holdsOptions(napi_env env, napi_value value);

template <class Options>
std::optional<CallError> readOptions(napi_env env, napi_value value, std::span<const OptionRule<Options>> rules,
                                     Options& options) {
  if (value == nullptr) return std::nullopt;
  Result<bool, CallError> holds = holdsOptions(env, value);
  if (!holds) return std::move(holds).error();
  if (!holds.value()) return std::nullopt;
  std::uint32_t count = 0;
  Result<napi_value, CallError> keys = optionKeys(env, value, count);
  if (!keys) return std::move(keys).error();
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string key;
    Result<OptionValue, CallError> option = optionAt(env, value, keys.value(), i, key);
    if (!option) return std::move(option).error();
    const OptionRule<Options>* rule = nullptr;
    for (const OptionRule<Options>& candidate : rules) {
      if (candidate.key == key) rule = &candidate;
    }
    if (rule == nullptr) return CallError{napi_invalid_arg, "Unknown option `" + key + "`"};
    if (option.value().type == napi_undefined) continue;
    if (std::optional<CallError> error = rule->read(option.value(), options)) return error;
  }
  return std::nullopt;
}

}  // namespace vornik::addon
