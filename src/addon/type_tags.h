#pragma once
// Type tags that mark the values this module makes, so that a value made by
// another native module is refused before its native data is touched.

#include <node_api.h>

namespace vornik::addon {

// Every SourceMap object made by createInstance; its wrapped data is a MapShare.
inline constexpr napi_type_tag kSourceMapTag = {0x6f2c1d9a4b8e3f17ULL, 0xa3d5e2c47b910f68ULL};
// Every external made by toExternalSourcemap; its data is a MapHandle.
inline constexpr napi_type_tag kMapHandleTag = {0x1e84b7c20d5a9f36ULL, 0x5c07f3e9a2d4b681ULL};

}  // namespace vornik::addon
