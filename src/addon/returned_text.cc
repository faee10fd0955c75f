#include "addon/returned_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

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
enum class HostDecoder { Latin1, Utf16, Utf8 };

const char* decoderName(HostDecoder decoder) noexcept {
  switch (decoder) {
    case HostDecoder::Latin1: return "latin1Slice";
    case HostDecoder::Utf16: return "ucs2Slice";
    case HostDecoder::Utf8: return "utf8Slice";
  }
  return "latin1Slice";
}

// True when a call into JavaScript (a getter on the way to a method) threw.
bool exceptionPending(napi_env env) noexcept {
  bool pending = false;
  return napi_is_exception_pending(env, &pending) == napi_ok && pending;
}

// `globalThis[owner].prototype[name]`, or null when it is not a function or
// a getter on the way threw (exceptionPending then says so).
napi_value prototypeMethod(napi_env env, const char* owner, const char* name) {
  napi_value global = nullptr;
  napi_value ownerClass = nullptr;
  napi_value prototype = nullptr;
  napi_value method = nullptr;
  napi_valuetype type = napi_undefined;
  if (napi_get_global(env, &global) != napi_ok || napi_get_named_property(env, global, owner, &ownerClass) != napi_ok ||
      napi_typeof(env, ownerClass, &type) != napi_ok || type != napi_function ||
      napi_get_named_property(env, ownerClass, "prototype", &prototype) != napi_ok ||
      napi_get_named_property(env, prototype, name, &method) != napi_ok || napi_typeof(env, method, &type) != napi_ok ||
      type != napi_function) {
    return nullptr;
  }
  return method;
}

// `Buffer.prototype.latin1Slice`, `.ucs2Slice` or `.utf8Slice` of the
// environment's global Buffer, or null where there is no such function (a
// host other than Node.js). Node.js makes a string of a million characters or more from a
// Buffer outside its heap, as an external string of its own: a copy into
// memory it allocates, which is several times faster than a copy onto the
// heap, and whose collection runs no code of the module (an external string
// that kept the module's buffer would be freed by a finalizer inside the
// collection, which is not safe: module.cc).
napi_value hostDecoder(napi_env env, HostDecoder decoder) {
  return prototypeMethod(env, "Buffer", decoderName(decoder));
}

// A block of the module's lent to the host for one call, as the memory of an
// ArrayBuffer that is detached before the call returns; the host's
// finalizer of that memory frees it only if it could not be detached.
struct LentBlock {
  void* data = nullptr;
  FreeBytes free;
  ~LentBlock() {
    if (data != nullptr) free(data);
  }
};

void releaseLentBlock(napi_env /*env*/, void* /*data*/, void* hint) { delete static_cast<LentBlock*>(hint); }

// A block lent to the host: the Uint8Array over it, its ArrayBuffer, and the
// record that the ArrayBuffer's finalizer frees.
struct LentView {
  napi_value view = nullptr;
  napi_value arrayBuffer = nullptr;
  LentBlock* block = nullptr;
  napi_status viewStatus = napi_ok;  // of making the view
};

// Lends the first `bytes` bytes of `block` to the host, which takes it over;
// gives back a view with no block, and leaves `block` as it is, where the host
// refuses external memory (napi_no_external_buffers_allowed).
template <class Unit>
LentView lend(napi_env env, OutputBuffer<Unit>& block, std::size_t bytes) {
  auto holder = std::make_unique<LentBlock>();
  holder->free = block.data.get_deleter();
  holder->data = block.data.get();
  LentView lent;
  if (napi_create_external_arraybuffer(env, holder->data, bytes, releaseLentBlock, holder.get(), &lent.arrayBuffer) !=
      napi_ok) {
    return LentView{};
  }
  static_cast<void>(block.data.release());
  lent.block = holder.release();  // the ArrayBuffer's finalizer frees it
  lent.viewStatus = napi_create_typedarray(env, napi_uint8_array, bytes, lent.arrayBuffer, 0, &lent.view);
  if (lent.viewStatus != napi_ok) lent.view = nullptr;
  return lent;
}

// Detaches the ArrayBuffer of a lent block, after which nothing reads the
// block, and frees the block at once. Not after a call that left an
// exception pending (`status`; a method that threw, or a worker being
// terminated, which Node-API reports so without recording an exception):
// the host's Detach then fails, and Node-API ends the process on that. The
// block then waits for the ArrayBuffer's finalizer.
void giveBack(napi_env env, const LentView& lent, napi_status status) noexcept {
  if (status == napi_pending_exception || exceptionPending(env)) return;
  if (napi_detach_arraybuffer(env, lent.arrayBuffer) == napi_ok) {
    lent.block->free(lent.block->data);
    lent.block->data = nullptr;
  }
}

// `method` called on the lent view for bytes `begin` to `end`: a string, or
// null when the method gave something else (it was replaced).
napi_value sliceOf(napi_env env, const LentView& lent, napi_value method, std::size_t begin, std::size_t end,
                   napi_status& status) {
  napi_value arguments[2] = {nullptr, nullptr};
  napi_value string = nullptr;
  status = napi_create_double(env, static_cast<double>(begin), &arguments[0]);
  if (status == napi_ok) status = napi_create_double(env, static_cast<double>(end), &arguments[1]);
  if (status == napi_ok) status = napi_call_function(env, lent.view, method, 2, arguments, &string);
  napi_valuetype type = napi_undefined;
  if (status != napi_ok || napi_typeof(env, string, &type) != napi_ok || type != napi_string) return nullptr;
  return string;
}

// The string that `decoder` makes of the first `bytes` bytes of `block`
// (`chars` characters, one byte each when `oneByte`), read through a
// Uint8Array over the block itself, so that it is not copied into a Buffer
// first. The block is freed before this returns, also when the string could
// not be made: `lent` tells whether it was taken.
template <class Unit>
Result<napi_value, CallError> decodeLent(napi_env env, napi_value decoder, OutputBuffer<Unit>& block, std::size_t bytes,
                                         std::size_t chars, bool oneByte, bool& lent) {
  const LentView view = lend(env, block, bytes);
  lent = view.block != nullptr;
  if (!lent) return CallError{napi_generic_failure, kStringFailed};
  napi_status status = view.viewStatus;
  napi_value string = view.view == nullptr ? nullptr : sliceOf(env, view, decoder, 0, bytes, status);
  if (string == nullptr && status != napi_pending_exception) {
    // A replaced method: the string is copied from the block instead.
    const void* const data = view.block->data;
    status = oneByte ? napi_create_string_latin1(env, static_cast<const char*>(data), chars, &string)
                     : napi_create_string_utf16(env, static_cast<const char16_t*>(data), chars, &string);
  }
  giveBack(env, view, status);
  if (status == napi_pending_exception) return CallError{status, {}};
  if (status != napi_ok) return CallError{status, kStringFailed};
  return string;
}

// A mostly-ASCII text as a string of pieces: its ASCII stretches read as
// Latin-1, each stretch between them (which holds every non-ASCII byte) as
// UTF-8, joined as V8 joins strings, into a rope that copies none of them.
// The pieces are one byte a character but for the non-ASCII stretches, so a
// document with a few characters beyond Latin-1 takes about its size in
// bytes, not twice that as UTF-16.
struct Stretch {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool ascii = true;
};

// ASCII runs shorter than this between two non-ASCII bytes go into their
// stretch instead of becoming a piece of their own.
constexpr std::size_t kRopeAsciiRun = 4096;
// A text with more pieces than this is made as UTF-16 instead.
constexpr std::size_t kRopePieces = 256;

// The stretches of `text` in order, or none when there would be more than
// kRopePieces or the non-ASCII stretches would hold more than an eighth of
// the text: the host decodes UTF-8 in two passes, slower than it copies
// UTF-16.
std::vector<Stretch> ropeStretches(std::string_view text) {
  std::vector<Stretch> stretches;
  std::size_t decodedBytes = 0;
  std::size_t at = 0;       // where the next ASCII stretch starts
  std::size_t scanned = 0;  // the bytes looked at
  while (scanned < text.size()) {
    const std::size_t high = scanned + firstNonAscii(text.substr(scanned));
    if (high == text.size()) break;
    std::size_t past = high;
    while (past < text.size() && static_cast<unsigned char>(text[past]) >= 0x80) ++past;
    if (!stretches.empty() && !stretches.back().ascii && high - stretches.back().end < kRopeAsciiRun) {
      stretches.back().end = past;  // a short ASCII run joins the stretch before it
    } else {
      if (high > at) stretches.push_back(Stretch{at, high, true});
      stretches.push_back(Stretch{high, past, false});
      if (stretches.size() > kRopePieces) return {};
    }
    at = past;
    scanned = past;
  }
  if (at < text.size()) stretches.push_back(Stretch{at, text.size(), true});
  for (const Stretch& stretch : stretches) {
    if (!stretch.ascii) decodedBytes += stretch.end - stretch.begin;
  }
  if (decodedBytes > text.size() / 8) return {};
  return stretches;
}

// The rope of `text`'s stretches, read by the host's Buffer methods from the
// lent text. Gives no value (and keeps the text) where the host lacks what it
// needs; takes and frees the text otherwise.
Result<napi_value, CallError> ropeString(napi_env env, OutputBuffer<char>& text, const std::vector<Stretch>& stretches,
                                         bool& made) {
  made = false;
  napi_value latin1 = hostDecoder(env, HostDecoder::Latin1);
  napi_value utf8 = hostDecoder(env, HostDecoder::Utf8);
  napi_value concat = prototypeMethod(env, "String", "concat");
  if (latin1 == nullptr || utf8 == nullptr || concat == nullptr) {
    made = exceptionPending(env);
    return made ? CallError{napi_pending_exception, {}} : CallError{napi_generic_failure, kStringFailed};
  }
  const std::size_t size = text.size;
  const LentView view = lend(env, text, size);
  if (view.block == nullptr) return CallError{napi_generic_failure, kStringFailed};
  made = true;
  std::vector<napi_value> pieces;
  pieces.reserve(stretches.size());
  napi_status status = view.viewStatus;
  for (const Stretch& stretch : stretches) {
    if (status != napi_ok) break;
    napi_value piece = sliceOf(env, view, stretch.ascii ? latin1 : utf8, stretch.begin, stretch.end, status);
    if (piece == nullptr) break;
    pieces.push_back(piece);
  }
  napi_value string = nullptr;
  if (pieces.size() == stretches.size()) {
    status = napi_call_function(env, pieces[0], concat, pieces.size() - 1, pieces.data() + 1, &string);
  }
  if (string == nullptr && status != napi_pending_exception) {
    // A replaced method: the host decodes the whole text itself.
    status = napi_create_string_utf8(env, static_cast<const char*>(view.block->data), size, &string);
  }
  giveBack(env, view, status);
  if (status == napi_pending_exception) return CallError{status, {}};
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

napi_value copiedString(napi_env env, const char* latin1, std::size_t length, napi_status& status) {
  napi_value string = nullptr;
  status = napi_create_string_latin1(env, latin1, length, &string);
  return string;
}

// An ASCII text, read as Latin-1: the host copies it as it stands instead of
// decoding UTF-8.
Result<napi_value, CallError> asciiString(napi_env env, OutputBuffer<char>& text) {
  if (kHostStrings && text.size >= kHostStringChars) {
    if (napi_value decoder = hostDecoder(env, HostDecoder::Latin1)) {
      bool lent = false;
      Result<napi_value, CallError> string = decodeLent(env, decoder, text, text.size, text.size, true, lent);
      if (lent) return string;
    } else if (exceptionPending(env)) {
      return CallError{napi_pending_exception, {}};
    }
  }
  napi_status status = napi_ok;
  napi_value string = copiedString(env, text.data.get(), text.size, status);
  if (status != napi_ok) return CallError{status, kStringFailed};
  return string;
}

// A non-ASCII text of kTranscodeBytes or more: the host decodes UTF-8 in two
// passes of its own, so it is handed over as UTF-16 instead, or as Latin-1
// when every character fits in it. The text goes before the host copies.
Result<napi_value, CallError> transcodedString(napi_env env, OutputBuffer<char>& text, const Pieces& pieces) {
  if (kHostStrings && text.size >= kHostStringChars) {
    const std::vector<Stretch> stretches = ropeStretches(text.view());
    if (!stretches.empty()) {
      bool made = false;
      Result<napi_value, CallError> rope = ropeString(env, text, stretches, made);
      if (made) return rope;
    }
  }
  const Utf16Layout layout = layoutUtf16(text.view(), pieces);
  const std::size_t count = layout.units();
  OutputBuffer<char16_t> units = OutputBuffer<char16_t>::make(count);
  const std::uint16_t widest = writeUtf16(layout, units.data.get(), pieces);
  text = OutputBuffer<char>();
  const bool latin1 = widest <= 0xFF;
  if (latin1) narrowInPlace(units.data.get(), count);
  if (kHostStrings && count >= kHostStringChars) {
    if (napi_value decoder = hostDecoder(env, latin1 ? HostDecoder::Latin1 : HostDecoder::Utf16)) {
      bool lent = false;
      const std::size_t bytes = latin1 ? count : count * sizeof(char16_t);
      Result<napi_value, CallError> string = decodeLent(env, decoder, units, bytes, count, latin1, lent);
      if (lent) return string;
    } else if (exceptionPending(env)) {
      return CallError{napi_pending_exception, {}};
    }
  }
  napi_status status = napi_ok;
  napi_value string = nullptr;
  if (latin1) {
    string = copiedString(env, reinterpret_cast<const char*>(units.data.get()), count, status);
  } else {
    status = napi_create_string_utf16(env, units.data.get(), count, &string);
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
