#pragma once
// The documents and URLs that members return to JavaScript: as strings, and as
// the bytes of a Buffer.

#include <node_api.h>

#include "addon/call_error.h"
#include "base/parallelism.h"
#include "base/result.h"
#include "format/output_buffer.h"

namespace vornik::addon {

// A JavaScript string of the bytes of `text` (UTF-8), released before the
// host makes its own copy. A text of a million characters or more becomes a
// string that the host keeps outside its heap (one it makes, so that nothing
// of the module runs when it is collected); a large non-ASCII text is
// converted to UTF-16 first, as `parallelism` says.
Result<napi_value, CallError> makeJsString(napi_env env, OutputBuffer<char> text, const Parallelism& parallelism);

// A Buffer (in a host without Buffer, a Uint8Array) holding the bytes of
// `text`, which is released once they are copied.
Result<napi_value, CallError> makeJsBuffer(napi_env env, OutputBuffer<char> text);

}  // namespace vornik::addon
