#include "addon/merge_options.h"

#include <array>

#include "addon/options_reader.h"

namespace vornik::addon {
namespace {

using Rule = OptionRule<MergeCallOptions>;

// The options of mergeMaps, one row each.
constexpr std::array<Rule, 10> kMergeOptionRules = {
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
    Rule{"remapping", [](const OptionValue& v, MergeCallOptions& o) { return v.readObject(o.remapping); }},
};

}  // namespace

Result<MergeCallOptions, CallError> readMergeOptions(napi_env env, napi_value value) {
  MergeCallOptions options;
  if (std::optional<CallError> error = readOptions<MergeCallOptions>(env, value, kMergeOptionRules, options)) {
    return std::move(*error);
  }
  options.merge.warnings = options.onWarning != nullptr || options.strict;
  options.merge.tree = options.load != nullptr;
  return options;
}

}  // namespace vornik::addon
