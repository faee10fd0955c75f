// toString and toUrl: the receiver's map as a JSON document or a data URL.

#include <string>
#include <utility>

#include "addon/call.h"
#include "addon/member_call.h"
#include "addon/members.h"
#include "format/data_url.h"
#include "format/json_document.h"
#include "merge/phase_times.h"

namespace vornik::addon {
namespace {

// Encodes the map (sorting its lines and storing the encoding) and writes its
// JSON document.
Result<std::string, CallError> documentOf(HeldMap& held) {
  Result<const EncodedMap*, MapError> encoded = [&] {
    VORNIK_PHASE(encode);
    return encodeMappings(held);
  }();
  if (!encoded) return fromMapError(encoded.error());
  VORNIK_PHASE(writeDocument);
  return writeJsonDocument(MapDocument::from(*encoded.value()));
}

// The receiver's document, made into a string by `form` and returned to JavaScript.
template <class Form>
napi_value writeReceiverMap(napi_env env, napi_callback_info info, Form form) {
  return runMember(env, [&]() -> Result<napi_value, CallError> {
    Result<CallInfo, CallError> call = getCallInfo(env, info, 0);
    if (!call) return std::move(call).error();
    Result<MapShare*, CallError> share = getReceiverMap(env, call.value().receiver, ReceiverMode::Exclusive);
    if (!share) return std::move(share).error();
    Result<std::string, CallError> document = documentOf(**share.value());
    if (!document) return std::move(document).error();
    std::string text = form(std::move(document).value());
    VORNIK_PHASE(createString);
    return makeJsString(env, std::move(text));
  });
}

}  // namespace

napi_value toString(napi_env env, napi_callback_info info) {
  return writeReceiverMap(env, info, [](std::string document) { return document; });
}

napi_value toUrl(napi_env env, napi_callback_info info) {
  return writeReceiverMap(env, info, [](std::string document) { return writeDataUrl(document); });
}

}  // namespace vornik::addon
