#include "addon/returned_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "addon/ascii.h"
#include "addon/utf16.h"
#include "base/size_limits.h"

namespace vornik::addon {
namespace {

constexpr const char* kStringFailed = "Failed to convert text into a napi string";

#if defined(__wasm__)
// The WebAssembly build's glue makes every string from the module's memory
// through the host's own decoders already.
constexpr bool kHostStrings = false;
#else
constexpr bool kHostStrings = true;
#endif

// Texts of this many characters or more are made into strings by the host's
// Buffer methods (hostDecoder), which keep them outside its heap from about
// a million characters on.
constexpr std::size_t kHostStringChars = std::size_t{1} << 20;

// The host's Buffer methods that make a string of a Buffer's bytes.
enum class HostDecoder { Latin1, Utf16 };

// `Buffer.prototype.latin1Slice` or `.ucs2Slice` of the environment's global
// Buffer, or null where there is no such function (a host other than
// Node.js). Node.js makes a string of a million characters or more from a
// Buffer outside its heap, as an external string of its own: a copy into
// memory it allocates, which is several times faster than a copy onto the
// heap, and whose collection runs no code of the module (an external string
// that kept the module's buffer would be freed by a finalizer inside the
// collection, which is not safe: module.cc).
napi_value hostDecoder(napi_env env, HostDecoder decoder) {
  napi_value global = nullptr;
  napi_value bufferClass = nullptr;
  napi_value prototype = nullptr;
  napi_value method = nullptr;
  napi_valuetype type = napi_undefined;
  if (napi_get_global(env, &global) != napi_ok ||
      napi_get_named_property(env, global, "Buffer", &bufferClass) != napi_ok ||
      napi_typeof(env, bufferClass, &type) != napi_ok || type != napi_function ||
      napi_get_named_property(env, bufferClass, "prototype", &prototype) != napi_ok ||
      napi_get_named_property(env, prototype, decoder == HostDecoder::Latin1 ? "latin1Slice" : "ucs2Slice",
                              &method) != napi_ok ||
      napi_typeof(env, method, &type) != napi_ok || type != napi_function) {
    return nullptr;
  }
  return method;
}

// A Buffer of `bytes` bytes for `decoder` to read, and where its bytes are.
struct HostBuffer {
  napi_value buffer = nullptr;
  void* data = nullptr;
};

Result<HostBuffer, CallError> makeHostBuffer(napi_env env, std::size_t bytes) {
  HostBuffer made;
  const napi_status status = napi_create_buffer(env, bytes, &made.data, &made.buffer);
  if (status != napi_ok) return CallError{status, kStringFailed};
  return made;
}

// The string that `decoder` makes of the first `chars` characters of
// `buffer`. Should the method give no string (it was replaced), the string
// is copied from `data` instead.
Result<napi_value, CallError> decodeHostBuffer(napi_env env, napi_value decoder, const HostBuffer& host,
                                               std::size_t chars, bool latin1) {
  napi_value arguments[2] = {nullptr, nullptr};
  napi_status status = napi_create_uint32(env, 0, &arguments[0]);
  // The methods take the byte offsets of the slice.
  const std::size_t end = latin1 ? chars : chars * sizeof(char16_t);
  if (status == napi_ok) status = napi_create_double(env, static_cast<double>(end), &arguments[1]);
  napi_value string = nullptr;
  if (status == napi_ok) status = napi_call_function(env, host.buffer, decoder, 2, arguments, &string);
  if (status == napi_pending_exception) return CallError{status, {}};
  napi_valuetype type = napi_undefined;
  if (status == napi_ok && napi_typeof(env, string, &type) == napi_ok && type == napi_string) return string;
  status = latin1 ? napi_create_string_latin1(env, static_cast<const char*>(host.data), chars, &string)
                  : napi_create_string_utf16(env, static_cast<const char16_t*>(host.data), chars, &string);
  if (status != napi_ok) return CallError{status, kStringFailed};
  return string;
}

// Rewrites `count` units that all fit in Latin-1 as bytes, in place.
void narrowInPlace(void* data, std::size_t count) noexcept {
  const auto* units = static_cast<const char16_t*>(data);
  auto* bytes = static_cast<unsigned char*>(data);
  // Byte i is written after unit i is read, and lies before it.
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>(units[i]);
}

// An ASCII text, read as Latin-1.
Result<napi_value, CallError> asciiString(napi_env env, OutputBuffer<char>& text) {
  const std::string_view bytes = text.view();
  napi_value decoder = kHostStrings && bytes.size() >= kHostStringChars ? hostDecoder(env, HostDecoder::Latin1) : nullptr;
  napi_value string = nullptr;
  if (decoder == nullptr) {
    // The host copies a Latin-1 text as it stands instead of decoding UTF-8.
    const napi_status status = napi_create_string_latin1(env, bytes.data(), bytes.size(), &string);
    if (status != napi_ok) return CallError{status, kStringFailed};
    return string;
  }
  Result<HostBuffer, CallError> host = makeHostBuffer(env, bytes.size());
  if (!host) return std::move(host).error();
  std::memcpy(host.value().data, bytes.data(), bytes.size());
  text = OutputBuffer<char>();
  return decodeHostBuffer(env, decoder, host.value(), bytes.size(), true);
}

// A large non-ASCII text as UTF-16 in a Buffer of the host, for its decoder;
// as Latin-1 when every character fits in it.
Result<napi_value, CallError> hostUtf16String(napi_env env, napi_value decoder, OutputBuffer<char>& text,
                                              const Utf16Layout& layout, const Pieces& pieces) {
  const std::size_t units = layout.units();
  Result<HostBuffer, CallError> host = makeHostBuffer(env, units * sizeof(char16_t));
  if (!host) return std::move(host).error();
  void* const data = host.value().data;
  if (reinterpret_cast<std::uintptr_t>(data) % alignof(char16_t) != 0) {
    return CallError{napi_generic_failure, kStringFailed};
  }
  const std::uint16_t widest = writeUtf16(layout, static_cast<char16_t*>(data), pieces);
  text = OutputBuffer<char>();
  if (widest > 0xFF) return decodeHostBuffer(env, decoder, host.value(), units, false);
  napi_value latin1 = hostDecoder(env, HostDecoder::Latin1);
  if (latin1 == nullptr) return decodeHostBuffer(env, decoder, host.value(), units, false);
  narrowInPlace(data, units);
  return decodeHostBuffer(env, latin1, host.value(), units, true);
}

// A non-ASCII text of kTranscodeBytes or more: the host decodes UTF-8 in two
// passes of its own, so it is handed over as UTF-16 instead, or as Latin-1
// when every character fits in it.
Result<napi_value, CallError> transcodedString(napi_env env, OutputBuffer<char>& text, const Pieces& pieces) {
  const Utf16Layout layout = layoutUtf16(text.view(), pieces);
  if (kHostStrings && layout.units() >= kHostStringChars) {
    if (napi_value decoder = hostDecoder(env, HostDecoder::Utf16)) {
      return hostUtf16String(env, decoder, text, layout, pieces);
    }
  }
  OutputBuffer<char16_t> units = OutputBuffer<char16_t>::make(layout.units());
  const std::uint16_t widest = writeUtf16(layout, units.data.get(), pieces);
  text = OutputBuffer<char>();
  napi_value string = nullptr;
  napi_status status;
  if (widest <= 0xFF) {
    OutputBuffer<char> latin1 = OutputBuffer<char>::make(units.size);
    std::copy(units.data.get(), units.data.get() + units.size, latin1.data.get());
    units = OutputBuffer<char16_t>();
    status = napi_create_string_latin1(env, latin1.data.get(), latin1.size, &string);
  } else {
    status = napi_create_string_utf16(env, units.data.get(), units.size, &string);
  }
  if (status != napi_ok) return CallError{status, kStringFailed};
  return string;
}

}  // namespace

Result<napi_value, CallError> makeJsString(napi_env env, OutputBuffer<char> text, const Parallelism& parallelism) {
  const std::string_view bytes = text.view();
  if (isAscii(bytes)) return asciiString(env, text);
  if (bytes.size() >= kTranscodeBytes) return transcodedString(env, text, parallelism.utf16(bytes.size()));
  napi_value string = nullptr;
  const napi_status status = napi_create_string_utf8(env, bytes.data(), bytes.size(), &string);
  if (status != napi_ok) return CallError{status, kStringFailed};
  return string;
}

Result<napi_value, CallError> makeJsBuffer(napi_env env, OutputBuffer<char> text) {
  napi_value buffer = nullptr;
  const napi_status status = napi_create_buffer_copy(env, text.size, text.data.get(), nullptr, &buffer);
  if (status != napi_ok) return CallError{status, "Failed to create a napi buffer of the text"};
  return buffer;
}

}  // namespace vornik::addon
