// The WebAssembly module's entry point, which emnapi calls once for the one
// environment that loads it: makes, before any call is listed by the call
// heap (call_heap.h), what the core makes once and keeps for the process,
// then registers the module as the native entry point does.

#include <node_api.h>

#include <string_view>

#include "base/parallelism.h"
#include "format/data_url.h"
#include "format/document_writer.h"
#include "format/encoded_map.h"
#include "merge/map_chain.h"

extern "C" napi_value napi_register_module_v1(napi_env env, napi_value exports);

namespace {

// A merge and both documents of a small map: the pool, the reader's kernel
// and its parser for short texts are made now, so that they outlive the call
// that would otherwise have made them.
void makeWhatLasts() {
  constexpr std::string_view kMap = R"({"mappings":"AAAA","sources":["a.js"],"names":[]})";
  vornik::MapChain chain(vornik::Parallelism::process());
  chain.expect(1);
  chain.add(vornik::InputText::copyOf(kMap));
  vornik::Result<vornik::MergedMap, vornik::MapError> merged = chain.merge();
  if (!merged) return;
  const vornik::EncodedMap encoded = vornik::encodeMappings(merged.value().map);
  vornik::OutputBuffer<char> document = vornik::writeJsonDocument(encoded);
  vornik::writeDataUrl(document.view());
}

}  // namespace

extern "C" {

__attribute__((export_name("napi_register_wasm_v1"))) napi_value napi_register_wasm_v1(napi_env env,
                                                                                       napi_value exports) {
  makeWhatLasts();
  return napi_register_module_v1(env, exports);
}

}  // extern "C"
