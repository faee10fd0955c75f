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

constexpr std::string_view kOutOfMemoryMessage = "[Vornik-SourceMap] Internal SourceMap Error, out of memory";

bool exceptionPending(napi_env env) noexcept {
  bool pending = false;
  // If the host cannot even tell, throwing would not work either.
  if (napi_is_exception_pending(env, &pending) != napi_ok) return true;
  return pending;
}

void throwError(napi_env env, std::string_view code, std::string_view message) noexcept {
  napi_value codeValue = nullptr;
  napi_value messageValue = nullptr;
  napi_value error = nullptr;
  napi_create_string_utf8(env, code.data(), code.size(), &codeValue);
  napi_create_string_utf8(env, message.data(), message.size(), &messageValue);
  napi_create_error(env, codeValue, messageValue, &error);
  napi_throw(env, error);
}

}  // namespace

const char* statusName(napi_status status) noexcept {
  const auto index = static_cast<std::size_t>(status);
  return index < kStatusNames.size() ? kStatusNames[index] : "Unknown";
}

CallError fromMapError(const MapError& error) {
  return CallError{napi_generic_failure, mapErrorMessage(error), error.input, error.mappingsFault};
}

void throwCallError(napi_env env, const CallError& error) noexcept {
  if (error.status == napi_pending_exception || exceptionPending(env)) return;
  throwError(env, statusName(error.status), error.reason);
}

void throwInternalFailure(napi_env env, const char* detail) noexcept {
  try {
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
