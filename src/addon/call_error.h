#pragma once
// CallError: the failure of one step of a member call, and how it reaches
// JavaScript as a thrown Error.

#include <node_api.h>

#include <cstddef>
#include <optional>
#include <string>

#include "format/map_error.h"
#include "merge/merge_options.h"

namespace vornik::addon {

struct CallError {
  // As the host reported it or as the step chose it. Values beyond the last
  // status the module knows (napi_would_deadlock, 21) are named "Unknown".
  napi_status status = napi_generic_failure;
  std::string reason;  // the message shown to JavaScript
  // For a failure that one input text caused: its 0-based index (the Error's
  // `input`), and for a malformed mappings text why and where decoding
  // stopped (its `detail`).
  std::optional<std::size_t> input = {};
  std::optional<MappingsFault> mappingsFault = {};
  // For a failure of a map loaded for a source: the source's path (the
  // Error's `source`).
  std::optional<std::string> source = {};
  // A warning of the merge that strict mode made a failure (its `warning`).
  std::optional<MergeWarning> warning = {};
};

// The name of a status, which becomes the `code` of the thrown Error: "Ok",
// "InvalidArg", ... "WouldDeadlock", or "Unknown" for any other value.
const char* statusName(napi_status status) noexcept;

// A GenericFailure whose reason is the map error's message, with its input
// and fault.
CallError fromMapError(const MapError& error);

// The warning as JavaScript sees it: { code, input, message }, input
// undefined when the warning names none; `source` when it names one, and the
// `line` and `column` of a LargePosition.
napi_status makeWarningObject(napi_env env, const MergeWarning& warning, napi_value* result);

// Throws an Error with `code` the status name and `message` the reason, and
// the fields above that the error has. Throws
// nothing when the status is napi_pending_exception or a JavaScript exception
// is already pending: that exception is left to propagate unchanged.
void throwCallError(napi_env env, const CallError& error) noexcept;

// Throws the GenericFailure that stands for a C++ exception inside a member:
// "[Vornik-SourceMap] Internal SourceMap Error, " followed by `detail`. Falls
// back to the out-of-memory message when even that text cannot be made.
void throwInternalFailure(napi_env env, const char* detail) noexcept;
// The same with the detail "out of memory", without allocating.
void throwOutOfMemory(napi_env env) noexcept;

}  // namespace vornik::addon
