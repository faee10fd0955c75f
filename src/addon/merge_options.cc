/*
 * Turns options objects from JavaScript into checked structs by means of tables, whose rows pair a
 * key with the function that reads its value into a field. readOptions applies a table to the
 * object; what depends on the finished struct comes after it, namely the derived merge flags in
 * readMergeOptions, and the required fields and helper functions in readRemapCallOptions. The
 * napi_value fields are handles that last no longer than their handle scope, so a merge that
 * outlives the call needs a reference, as begin in merge_steps.cc makes for onWarning.
 */
#include "addon/merge_options.h"

#include <array>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <utility>

#include "addon/options_reader.h"

namespace vornik::addon {
namespace {

using Rule = OptionRule<MergeCallOptions>;

// debugId: true carries element 0's, a string is the one to write.
std::optional<CallError> readDebugId(const OptionValue& value, MergeCallOptions& options) {
  // A boolean sets only the carry flag and leaves options.debugId empty, so mergeMaps has no given
  // id to put over a carried one.
  if (value.type == napi_boolean) return value.readBoolean(options.merge.carryDebugId);
  constexpr std::string_view kExpected = "true, false or a UUID (such as 85314830-023f-4cf1-a267-535f4e37bb17)";
  if (value.type != napi_string) return value.wrongType(kExpected);
  // The string is read into a local first, so that options.debugId is set only once the UUID check
  // has passed.
  std::optional<Text> text;
  if (std::optional<CallError> error = value.readString(text)) return error;
  if (!isUuid(text->view())) return value.wrongType(kExpected);
  options.debugId = std::move(text);
  return std::nullopt;
}

// The options of mergeMaps, one row each.
constexpr std::array<Rule, 15> kMergeOptionRules = {
    Rule{"keepNames", [](const OptionValue& v, MergeCallOptions& o) { return v.readBoolean(o.merge.keepNames); }},
    Rule{"dropUnreferenced",
         [](const OptionValue& v, MergeCallOptions& o) { return v.readBoolean(o.merge.dropUnreferenced); }},
    Rule{"ignoreList", [](const OptionValue& v, MergeCallOptions& o) { return v.readBoolean(o.merge.ignoreList); }},
    Rule{"strict", [](const OptionValue& v, MergeCallOptions& o) { return v.readBoolean(o.strict); }},
    Rule{"file", [](const OptionValue& v, MergeCallOptions& o) { return v.readString(o.file); }},
    Rule{"onWarning", [](const OptionValue& v, MergeCallOptions& o) { return v.readFunction(o.onWarning); }},
    Rule{"load", [](const OptionValue& v, MergeCallOptions& o) { return v.readFunction(o.load); }},
    Rule{"maxDepth", [](const OptionValue& v, MergeCallOptions& o) { return v.readPositiveInteger(o.merge.maxDepth); }},
    Rule{"maxMaps", [](const OptionValue& v, MergeCallOptions& o) { return v.readPositiveInteger(o.merge.maxMaps); }},
    Rule{"sourceRoot", [](const OptionValue& v, MergeCallOptions& o) { return v.readBoolean(o.merge.sourceRoot); }},
    Rule{"keepPaths", [](const OptionValue& v, MergeCallOptions& o) { return v.readBoolean(o.merge.keepPaths); }},
    Rule{"nullContents", [](const OptionValue& v, MergeCallOptions& o) { return v.readBoolean(o.merge.nullContents); }},
    Rule{"rangeMappings",
         [](const OptionValue& v, MergeCallOptions& o) { return v.readBoolean(o.merge.rangeMappings); }},
    Rule{"debugId", readDebugId},
    Rule{"remapping", [](const OptionValue& v, MergeCallOptions& o) { return v.readObject(o.remapping); }},
};

using RemapRule = OptionRule<RemapCallOptions>;

// The fields of the `remapping` option, which lib/remapping_call.js sets.
// The loader is taken as it is: remapping fails on one that is no function
// only when it calls it.
constexpr std::array<RemapRule, 3> kRemapCallRules = {
    RemapRule{"loader",
              [](const OptionValue& v, RemapCallOptions& o) -> std::optional<CallError> {
                o.loader = v.value;
                return std::nullopt;
              }},
    RemapRule{"options", [](const OptionValue& v, RemapCallOptions& o) { return v.readFunction(o.options); }},
    RemapRule{"helpers", [](const OptionValue& v, RemapCallOptions& o) { return v.readObject(o.helperList); }},
};

}  // namespace

Result<MergeCallOptions, CallError> readMergeOptions(napi_env env, napi_value value) {
  MergeCallOptions options;
  if (std::optional<CallError> error = readOptions<MergeCallOptions>(env, value, kMergeOptionRules, options)) {
    return std::move(*error);
  }
  // Derived only after every row has been read, because either option alone is enough: { strict:
  // true } without onWarning still gives warnings = true, while an empty object gives false.
  // Without this flag a strict merge would have no warning to fail with.
  options.merge.warnings = options.onWarning != nullptr || options.strict;
  options.merge.tree = options.load != nullptr;
  return options;
}

Result<RemapCallOptions, CallError> readRemapCallOptions(napi_env env, napi_value value) {
  RemapCallOptions options;
  // The default is JavaScript's undefined rather than a null handle, so the field can be passed to
  // Node-API calls even when no loader is given. It must be set before readOptions, which would
  // otherwise have its loader overwritten.
  if (napi_status status = napi_get_undefined(env, &options.loader); status != napi_ok) {
    return CallError{status, "Failed to read the options"};
  }
  if (std::optional<CallError> error = readOptions<RemapCallOptions>(env, value, kRemapCallRules, options)) {
    return std::move(*error);
  }
  // Both fields are still null when their key is missing or undefined, and also when the value is
  // no object, since reading then leaves the defaults.
  if (options.options == nullptr || options.helperList == nullptr) {
    return CallError{napi_invalid_arg, "Option `remapping` must hold the function `options` and the array `helpers`"};
  }
  // The position in this list is the index in the JavaScript array: element 0 goes to flatten,
  // element 2 to ask. The check below sees only that each is a function, so two swapped entries
  // would pass it; a change of order must be made on both sides.
  napi_value* const functions[] = {&options.helpers.flatten, &options.helpers.append, &options.helpers.ask,
                                   &options.helpers.fields};
  for (std::uint32_t i = 0; i < std::size(functions); ++i) {
    napi_valuetype type = napi_undefined;
    // Reading past the end of an array gives undefined and no error, so with three helpers the
    // read at index 3 succeeds and the type check refuses it. Elements after the fourth are not
    // looked at.
    napi_status status = napi_get_element(env, options.helperList, i, functions[i]);
    if (status == napi_ok) status = napi_typeof(env, *functions[i], &type);
    if (status != napi_ok) return CallError{status, "Failed to read the options"};
    if (type != napi_function) return CallError{napi_invalid_arg, "Option `helpers` must hold the drop-in's functions"};
  }
  return options;
}

}  // namespace vornik::addon
