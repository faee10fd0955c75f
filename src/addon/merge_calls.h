#pragma once
// The calls of a merge answered from JavaScript (load and onWarning), and the
// conversions they share with the steps of mergeMapsAsync, whose `load` the
// package's JavaScript calls.

#include <node_api.h>

#include <optional>

#include "addon/call_error.h"
#include "addon/merge_options.h"
#include "base/result.h"
#include "format/input_text.h"
#include "merge/merge_options.h"

namespace vornik::addon {

// The context load is called with for `request`: { importer, depth },
// importer null at the top.
Result<napi_value, CallError> makeLoadContext(napi_env env, const SourceRequest& request);

// What load gave for `request`: the text of the source's map, or none for
// null and undefined; any other value is refused, naming the source.
Result<std::optional<InputText>, CallError> readLoadedMap(napi_env env, napi_value value, const SourceRequest& request);

// Hands a warning to onWarning, or with `strict` fails with it. What
// onWarning throws propagates as it is.
std::optional<CallError> reportWarning(napi_env env, bool strict, napi_value onWarning, const MergeWarning& warning);

// The merge's calls answered from JavaScript: `load` called at once, on the
// calling thread. The first failure ends the merge and is kept.
class JsMergeCalls final : public MergeCalls {
 public:
  JsMergeCalls(napi_env env, const MergeCallOptions& options) noexcept : env_(env), options_(options) {}

  bool load(const SourceRequest& request, std::optional<InputText>& text) override;
  bool warn(const MergeWarning& warning) override;

  std::optional<CallError> failure;

 private:
  bool fail(CallError error) {
    failure = std::move(error);
    return false;
  }

  napi_env env_;
  const MergeCallOptions& options_;
};

}  // namespace vornik::addon
