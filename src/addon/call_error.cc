/*
 * Turns failures into JavaScript Errors. A CallError, built by a step itself or by fromMapError,
 * goes to throwCallError, which makes the Error, hangs the optional fields on it as properties and
 * throws it. C++ exceptions take throwInternalFailure, which uses the same path, or
 * throwOutOfMemory, which works from constant text. Both routes first check for a pending
 * JavaScript exception and leave it in place. Extra properties are best effort: one that cannot be
 * made is left out, and the Error is still thrown.
 */
#include "addon/call_error.h"

#include <array>
#include <string_view>

namespace vornik::addon {
namespace {

// Indexed by status value.
constexpr std::array<const char*, 22> kStatusNames = {
    "Ok",                             // napi_ok
    "InvalidArg",                     // napi_invalid_arg
    "ObjectExpected",                 // napi_object_expected
    "StringExpected",                 // napi_string_expected
    "NameExpected",                   // napi_name_expected
    "FunctionExpected",               // napi_function_expected
    "NumberExpected",                 // napi_number_expected
    "BooleanExpected",                // napi_boolean_expected
    "ArrayExpected",                  // napi_array_expected
    "GenericFailure",                 // napi_generic_failure
    "PendingException",               // napi_pending_exception
    "Cancelled",                      // napi_cancelled
    "EscapeCalledTwice",              // napi_escape_called_twice
    "HandleScopeMismatch",            // napi_handle_scope_mismatch
    "CallbackScopeMismatch",          // napi_callback_scope_mismatch
    "QueueFull",                      // napi_queue_full
    "Closing",                        // napi_closing
    "BigintExpected",                 // napi_bigint_expected
    "DateExpected",                   // napi_date_expected
    "ArrayBufferExpected",            // napi_arraybuffer_expected
    "DetachableArraybufferExpected",  // napi_detachable_arraybuffer_expected
    "WouldDeadlock",                  // napi_would_deadlock
};

// Spelled out in full, so that no string has to be joined once memory has run out. The prefix
// matches the one throwInternalFailure gives its messages.
constexpr std::string_view kOutOfMemoryMessage = "[Vornik-SourceMap] Internal SourceMap Error, out of memory";

bool exceptionPending(napi_env env) noexcept {
  bool pending = false;
  // If the host cannot even tell, throwing would not work either.
  if (napi_is_exception_pending(env, &pending) != napi_ok) return true;
  return pending;
}

// The statuses go unread because a failed step leaves its handle null. Without a message no Error
// is made and the result is null, which throwCallError tests for; without a code the Error merely
// lacks one.
napi_value makeError(napi_env env, std::string_view code, std::string_view message) noexcept {
  napi_value codeValue = nullptr;
  napi_value messageValue = nullptr;
  napi_value error = nullptr;
  napi_create_string_utf8(env, code.data(), code.size(), &codeValue);
  napi_create_string_utf8(env, message.data(), message.size(), &messageValue);
  napi_create_error(env, codeValue, messageValue, &error);
  return error;
}

void throwError(napi_env env, std::string_view code, std::string_view message) noexcept {
  napi_throw(env, makeError(env, code, message));
}

// JavaScript numbers are doubles, so values up to 2^53 arrive exactly.
void setNumber(napi_env env, napi_value object, const char* key, std::size_t value) noexcept {
  napi_value number = nullptr;
  if (napi_create_double(env, static_cast<double>(value), &number) == napi_ok) {
    napi_set_named_property(env, object, key, number);
  }
}

// `text` is passed with its length and needs no terminator, but `key` must be NUL-terminated.
void setString(napi_env env, napi_value object, const char* key, std::string_view text) noexcept {
  napi_value string = nullptr;
  if (napi_create_string_utf8(env, text.data(), text.size(), &string) == napi_ok) {
    napi_set_named_property(env, object, key, string);
  }
}

// { reason, offset, line } of a malformed mappings text, and `section` in an
// index map.
void setDetail(napi_env env, napi_value error, const MappingsFault& fault) noexcept {
  napi_value detail = nullptr;
  if (napi_create_object(env, &detail) != napi_ok) return;
  setString(env, detail, "reason", modelErrorKindName(fault.reason));
  setNumber(env, detail, "offset", fault.position.offset);
  setNumber(env, detail, "line", fault.position.line);
  // Tested for presence, not for zero: section 0 is a valid index and is written.
  if (fault.section) setNumber(env, detail, "section", *fault.section);
  napi_set_named_property(env, error, "detail", detail);
}

}  // namespace

const char* statusName(napi_status status) noexcept {
  // The cast is unsigned, so a negative value would become a huge index and fail the same bound
  // check. 21 gives "WouldDeadlock", 22 gives "Unknown".
  const auto index = static_cast<std::size_t>(status);
  return index < kStatusNames.size() ? kStatusNames[index] : "Unknown";
}

CallError fromMapError(const MapError& error) {
  // Filled by position, so this must follow the field order of CallError. `warning` stays empty.
  return CallError{napi_generic_failure, mapErrorMessage(error), error.input, error.mappingsFault, error.source};
}

napi_status makeWarningObject(napi_env env, const MergeWarning& warning, napi_value* result) {
  napi_value object = nullptr;
  // The only failure reported to the caller; `*result` is then left unwritten.
  if (napi_status status = napi_create_object(env, &object); status != napi_ok) return status;
  setString(env, object, "code", mergeWarningCode(warning.kind));
  if (warning.input) setNumber(env, object, "input", *warning.input);
  if (!warning.source.empty()) setString(env, object, "source", warning.source);
  if (warning.kind == MergeWarningKind::LargePosition) {
    setNumber(env, object, "line", warning.line);
    setNumber(env, object, "column", warning.column);
  }
  setString(env, object, "message", mergeWarningMessage(warning));
  *result = object;
  return napi_ok;
}

void throwCallError(napi_env env, const CallError& error) noexcept {
  // Comes before any value is made, since a pending exception would make later calls into the host
  // fail.
  if (error.status == napi_pending_exception || exceptionPending(env)) return;
  napi_value thrown = makeError(env, statusName(error.status), error.reason);
  if (thrown != nullptr) {
    if (error.input) setNumber(env, thrown, "input", *error.input);
    if (error.mappingsFault) setDetail(env, thrown, *error.mappingsFault);
    if (error.source) setString(env, thrown, "source", *error.source);
    napi_value warning = nullptr;
    // Building the warning's message can throw, and an exception leaving this noexcept function
    // would end the process.
    try {
      if (error.warning && makeWarningObject(env, *error.warning, &warning) == napi_ok) {
        napi_set_named_property(env, thrown, "warning", warning);
      }
    } catch (...) {
      // Out of memory for the warning's message: the error goes without it.
    }
  }
  napi_throw(env, thrown);
}

void throwInternalFailure(napi_env env, const char* detail) noexcept {
  try {
    // Copying `detail` and composing the message both allocate, hence the handler below.
    throwCallError(env, fromMapError(MapError{MapErrorKind::Internal, std::string(detail)}));
  } catch (...) {
    throwOutOfMemory(env);
  }
}

void throwOutOfMemory(napi_env env) noexcept {
  if (exceptionPending(env)) return;
  throwError(env, statusName(napi_generic_failure), kOutOfMemoryMessage);
}

}  // namespace vornik::addon
