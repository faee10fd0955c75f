// toString, toUrl and toBuffer: the receiver's map as a JSON document, a data
// URL of it, or its bytes.

#include <cstddef>
#include <utility>

#include "addon/call.h"
#include "addon/member_call.h"
#include "addon/members.h"
#include "addon/returned_text.h"
#include "base/parallelism.h"
#include "base/phase_times.h"
#include "format/data_url.h"
#include "format/document_writer.h"

namespace vornik::addon {
namespace {

std::size_t contentBytes(const EncodedMap& encoded) noexcept {
  std::size_t bytes = 0;
  for (const Text& content : encoded.sourcesContent) bytes += content.size();
  return bytes;
}

// The JSON document of an encoded map; a large one is written in parts on
// the pool.
OutputBuffer<char> writeDocument(const EncodedMap& encoded, const Parallelism& parallelism) {
  const Pieces parts = parallelism.document(contentBytes(encoded));
  return parts.count < 2 ? writeJsonDocument(encoded) : writeJsonDocument(encoded, parts.forEach);
}

// Encodes the map (sorting its lines), a large one on the pool, and writes
// its JSON document. The encoding lives only inside this call, where no
// collection could free it, so it is not reported to the host: a report of it
// made the host step its marking inside every toString (docs/benchmarks.md).
// It goes as soon as the document is written: an object keeps no mappings
// text of its own.
OutputBuffer<char> documentOf(MapShare& share, const Parallelism& parallelism) {
  HeldMap& held = share.held();
  SourceMap& map = held.map;
  EncodedMap encoded = timed(Phase::Encode, encodeMappings, map, parallelism.encoding(map.segmentCount()));
  encoded.file = held.file;
  encoded.ignoreList = held.ignoreList;
  encoded.debugId = held.debugId;
  encoded.nullContents = held.nullContents;
  return timed(Phase::WriteDocument, writeDocument, encoded, parallelism);
}

// The receiver's document, made into a value by `form` and returned to JavaScript.
template <class Form>
napi_value writeReceiverMap(napi_env env, napi_callback_info info, Form form) {
  return runMember(env, [&]() -> Result<napi_value, CallError> {
    Result<CallInfo, CallError> call = getCallInfo(env, info, 0);
    if (!call) return std::move(call).error();
    Result<MapShare*, CallError> share = getReceiverMap(env, call.value().receiver, ReceiverMode::Exclusive);
    if (!share) return std::move(share).error();
    const Parallelism& parallelism = Parallelism::process();
    return form(documentOf(*share.value(), parallelism), parallelism);
  });
}

}  // namespace

napi_value toString(napi_env env, napi_callback_info info) {
  return writeReceiverMap(env, info, [env](OutputBuffer<char> document, const Parallelism& parallelism) {
    return timed(Phase::CreateString, makeJsString, env, std::move(document), parallelism);
  });
}

napi_value toUrl(napi_env env, napi_callback_info info) {
  return writeReceiverMap(env, info, [env](OutputBuffer<char> document, const Parallelism& parallelism) {
    OutputBuffer<char> url = writeDataUrl(document.view(), parallelism.dataUrl(document.size));
    document = OutputBuffer<char>();
    return timed(Phase::CreateString, makeJsString, env, std::move(url), parallelism);
  });
}

napi_value toBuffer(napi_env env, napi_callback_info info) {
  return writeReceiverMap(env, info, [env](OutputBuffer<char> document, const Parallelism&) {
    return timed(Phase::CreateString, makeJsBuffer, env, std::move(document));
  });
}

}  // namespace vornik::addon
