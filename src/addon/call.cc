#include "addon/call.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "addon/type_tags.h"
#include "base/size_limits.h"

namespace vornik::addon {
namespace {

constexpr const char* kReadStringFailed = "Failed to read given napi value as a UTF-8 string";

const char* receiverFailure(ReceiverMode mode) noexcept {
  return mode == ReceiverMode::Shared ? "Failed to unwrap shared reference of `SourceMap` type from napi value"
                                      : "Failed to unwrap exclusive reference of `SourceMap` type from napi value";
}

std::string elementFailure(std::uint32_t index) {
  return "Failed to get element with index `" + std::to_string(index) + "`";
}

// What an element that is no string is, and what to pass in its place: the
// bytes of a file, a map parsed already, or another value.
std::string notAStringReason(napi_env env, napi_value element, std::uint32_t index) {
  const std::string which = "Element " + std::to_string(index) + " of the array is ";
  bool is = false;
  const char* bytes = nullptr;
  // The host may take any typed array for a Buffer, so the two are told as one.
  if ((napi_is_buffer(env, element, &is) == napi_ok && is) ||
      (napi_is_typedarray(env, element, &is) == napi_ok && is)) {
    bytes = "a Buffer or typed array";
  } else if (napi_is_arraybuffer(env, element, &is) == napi_ok && is) {
    bytes = "an ArrayBuffer";
  }
  if (bytes != nullptr) {
    return which + bytes + ", not a string: pass the map's text, as readFileSync(file, 'utf8') or " +
           "new TextDecoder().decode(bytes) gives it";
  }
  napi_valuetype type = napi_undefined;
  if (napi_typeof(env, element, &type) != napi_ok) return kReadStringFailed;
  if (type == napi_object) {
    return which + "an object, not a string: pass the map's JSON text, JSON.stringify(map), or merge parsed maps " +
           "with vornik-sourcemap/remapping";
  }
  static constexpr std::array<const char*, 10> kTypes = {"undefined",   "null",     "a boolean", "a number",
                                                         "a string",    "a symbol", "an object", "a function",
                                                         "an external", "a bigint"};
  const char* name = static_cast<std::size_t>(type) < kTypes.size() ? kTypes[type] : "no string";
  return which + name + ", not a string: mergeMaps takes the JSON text of each map";
}

}  // namespace

Result<CallInfo, CallError> getCallInfo(napi_env env, napi_callback_info info, std::size_t argumentCount) {
  CallInfo call;
  call.env = env;
  napi_value arguments[2] = {nullptr, nullptr};
  const std::size_t asked = std::min<std::size_t>(argumentCount, 2);
  std::size_t count = asked;
  const napi_status status =
      napi_get_cb_info(env, info, &count, asked != 0 ? arguments : nullptr, &call.receiver, nullptr);
  if (status != napi_ok) return CallError{status, "Failed to initialize napi function call."};
  call.argument = arguments[0];
  call.second = arguments[1];
  return call;
}

Result<MapShare*, CallError> getReceiverMap(napi_env env, napi_value receiver, ReceiverMode mode) {
  // The tag comes first: napi_unwrap yields whatever pointer any module stored.
  // A receiver without it is refused with the status napi_unwrap gives a value
  // that holds nothing of ours.
  bool tagged = false;
  if (napi_check_object_type_tag(env, receiver, &kSourceMapTag, &tagged) != napi_ok || !tagged) {
    return CallError{napi_invalid_arg, receiverFailure(mode)};
  }
  void* data = nullptr;
  const napi_status status = napi_unwrap(env, receiver, &data);
  if (status != napi_ok) return CallError{status, receiverFailure(mode)};
  return static_cast<MapShare*>(data);
}

Result<std::uint32_t, CallError> readArrayLength(napi_env env, napi_value value) {
  bool isArray = false;
  napi_status status = napi_is_array(env, value, &isArray);
  if (status != napi_ok) return CallError{status, "Failed to check given napi value is array"};
  if (!isArray) return CallError{napi_invalid_arg, "Given napi value is not an array"};
  std::uint32_t length = 0;
  status = napi_get_array_length(env, value, &length);
  if (status != napi_ok) return CallError{status, "Failed to get Array length"};
  return length;
}

Result<InputText, CallError> readStringElement(napi_env env, napi_value array, std::uint32_t index) {
  napi_value element = nullptr;
  const napi_status status = napi_get_element(env, array, index, &element);
  if (status != napi_ok) return CallError{status, elementFailure(index)};
  return readElementText(env, element, index);
}

Result<InputText, CallError> readElementText(napi_env env, napi_value element, std::uint32_t index) {
  Result<InputText, CallError> text = readString(env, element);
  if (!text && text.error().status == napi_string_expected) text.error().reason = notAStringReason(env, element, index);
  return text;
}

Result<InputText, CallError> readString(napi_env env, napi_value value) {
  // The length in UTF-16 units is known without a scan, while the length in
  // UTF-8 bytes takes a whole pass over the string. So the buffer is sized for
  // the longest UTF-8 form (3 bytes a unit) and the string is converted in one
  // pass; the pages past what is written are never touched.
  std::size_t units = 0;
  napi_status status = napi_get_value_string_utf16(env, value, nullptr, 0, &units);
  if (status != napi_ok) return CallError{status, kReadStringFailed};
  const std::size_t capacity = 3 * units;
  // The buffer holds the text, the host's terminating NUL and the reader's padding.
  InputText text(capacity);
  std::size_t written = 0;
  status = napi_get_value_string_utf8(env, value, text.data(), capacity + 1, &written);
  if (status != napi_ok) return CallError{status, kReadStringFailed};
  text.shrink(written);
  return text;
}

Result<napi_value, CallError> makeUndefined(napi_env env) {
  napi_value undefined = nullptr;
  const napi_status status = napi_get_undefined(env, &undefined);
  if (status != napi_ok) return CallError{status, "Failed to create napi null value"};
  return undefined;
}

}  // namespace vornik::addon
