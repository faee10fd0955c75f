#pragma once
// The calling pattern of the members: reading the call, reaching the receiver's
// map, converting arguments and results.

#include <node_api.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "addon/call_error.h"
#include "addon/map_share.h"
#include "base/parallelism.h"
#include "base/phase_times.h"
#include "base/result.h"
#include "format/input_text.h"
#include "format/output_buffer.h"

namespace vornik::addon {

struct CallInfo {
  napi_env env = nullptr;
  napi_value receiver = nullptr;  // `this` of the call
  napi_value argument = nullptr;  // the first argument, when one was asked for
  napi_value second = nullptr;    // the second argument, when two were asked for
};

// Reads the receiver and `argumentCount` (0 to 2) arguments. A missing argument
// comes back as undefined; further arguments are ignored.
Result<CallInfo, CallError> getCallInfo(napi_env env, napi_callback_info info, std::size_t argumentCount);

// How a member uses the receiver's map; only the failure message differs.
enum class ReceiverMode {
  /// The member only reads the map.
  Shared,
  /// The member may change the map (sort its lines, store an encoding).
  Exclusive,
};

// The map share wrapped in a SourceMap object made by createInstance. Refuses
// any other receiver, an object wrapped by another native module included.
Result<MapShare*, CallError> getReceiverMap(napi_env env, napi_value receiver, ReceiverMode mode);

// The texts of a JavaScript array of strings, in element order, put into
// `list`: list.expect(length) first, then list.add(text) for each text as
// soon as it is read, so that work on a text can start while the next one is
// copied out of JavaScript. Yields the length. The first failure ends the
// reading; an element that cannot be read gives its index as the error's
// input.
template <class List>
Result<std::uint32_t, CallError> readStringList(napi_env env, napi_value value, List& list);
// The steps of readStringList: the length of an array (with its checks and
// reasons), and element `index` read as a string.
Result<std::uint32_t, CallError> readArrayLength(napi_env env, napi_value value);
Result<InputText, CallError> readStringElement(napi_env env, napi_value array, std::uint32_t index);
// `element`, element `index` of the array of texts, read as a string; one
// that is no string is refused saying what it is and what to pass instead.
Result<InputText, CallError> readElementText(napi_env env, napi_value element, std::uint32_t index);
// The UTF-8 bytes of one JavaScript string, copied once into a padded buffer.
Result<InputText, CallError> readString(napi_env env, napi_value value);

Result<napi_value, CallError> makeUndefined(napi_env env);

template <class List>
Result<std::uint32_t, CallError> readStringList(napi_env env, napi_value value, List& list) {
  Result<std::uint32_t, CallError> length = readArrayLength(env, value);
  if (!length) return length;
  list.expect(length.value());
  for (std::uint32_t index = 0; index < length.value(); ++index) {
    Result<InputText, CallError> text = timed(Phase::ReadStrings, readStringElement, env, value, index);
    if (!text) {
      CallError error = std::move(text).error();
      error.input = index;
      return error;
    }
    list.add(std::move(text).value());
  }
  return length;
}

}  // namespace vornik::addon
