// toString and toUrl: the receiver's map as a JSON document or a data URL.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "addon/call.h"
#include "addon/member_call.h"
#include "addon/members.h"
#include "format/data_url.h"
#include "format/json_document.h"
#include "merge/phase_times.h"
#include "merge/work_pool.h"

namespace vornik::addon {
namespace {

// Documents whose source contents add up to this many bytes are written in
// parts on the work pool.
constexpr std::size_t kPoolWriteBytes = 256 * 1024;

// A written document: a small one in `text`, a large one in `large`.
struct WrittenDocument {
  std::string text;
  LargeBuffer<char> large;
  bool isLarge = false;

  std::string_view bytes() const noexcept {
    return isLarge ? std::string_view(large.data.get(), large.size) : std::string_view(text);
  }
};

std::size_t contentBytes(const EncodedMap& encoded) noexcept {
  std::size_t bytes = 0;
  for (const Text& content : encoded.sourcesContent) bytes += content.size();
  return bytes;
}

// Encodes the map (sorting its lines and storing the encoding) and writes its
// JSON document.
Result<WrittenDocument, CallError> documentOf(HeldMap& held) {
  Result<const EncodedMap*, MapError> encoded = [&] {
    VORNIK_PHASE(encode);
    // Only a large map is encoded on the pool.
    WorkPool& pool = WorkPool::process();
    const ForEachPiece pieces = pool.pieces();
    return encodeMappings(held, pool.threadCount() > 1 ? &pieces : nullptr);
  }();
  if (!encoded) return fromMapError(encoded.error());
  VORNIK_PHASE(writeDocument);
  const MapDocument document = MapDocument::from(*encoded.value());
  WrittenDocument written;
  WorkPool* pool = contentBytes(*encoded.value()) >= kPoolWriteBytes ? &WorkPool::process() : nullptr;
  if (pool != nullptr && pool->threadCount() > 1) {
    written.large = writeJsonDocument(document, pool->pieces());
    written.isLarge = true;
  } else {
    written.text = writeJsonDocument(document);
  }
  return written;
}

// The receiver's document, made into a string by `form` and returned to JavaScript.
template <class Form>
napi_value writeReceiverMap(napi_env env, napi_callback_info info, Form form) {
  return runMember(env, [&]() -> Result<napi_value, CallError> {
    Result<CallInfo, CallError> call = getCallInfo(env, info, 0);
    if (!call) return std::move(call).error();
    Result<MapShare*, CallError> share = getReceiverMap(env, call.value().receiver, ReceiverMode::Exclusive);
    if (!share) return std::move(share).error();
    Result<WrittenDocument, CallError> document = documentOf(**share.value());
    if (!document) return std::move(document).error();
    return form(std::move(document).value());
  });
}

}  // namespace

napi_value toString(napi_env env, napi_callback_info info) {
  return writeReceiverMap(env, info, [env](WrittenDocument document) {
    VORNIK_PHASE(createString);
    return document.isLarge ? makeJsString(env, std::move(document.large)) : makeJsString(env, std::move(document.text));
  });
}

napi_value toUrl(napi_env env, napi_callback_info info) {
  return writeReceiverMap(env, info, [env](WrittenDocument document) {
    std::string url = writeDataUrl(document.bytes());
    document = WrittenDocument();
    VORNIK_PHASE(createString);
    return makeJsString(env, std::move(url));
  });
}

}  // namespace vornik::addon
