#pragma once
// Type tags that mark the values this module makes, so that a value made by
// another native module is refused before its native data is touched. The
// tags are this build's own (generated from its version, compiler and
// headers): a copy of the add-on from another version of the package, loaded
// into the same process, refuses this one's objects and handles, whose data
// may have another layout, and this one refuses its.

#include <node_api.h>

#include "addon/build_tags.h"

namespace vornik::addon {

// Every SourceMap object made by createInstance; its wrapped data is a MapShare.
inline constexpr napi_type_tag kSourceMapTag = VORNIK_SOURCE_MAP_TAG;
// Every external made by toExternalSourcemap; its data is a MapShare.
inline constexpr napi_type_tag kMapHandleTag = VORNIK_MAP_HANDLE_TAG;
// Every external that stands for a merge of mergeMapsAsync; its data is a MergeJob.
inline constexpr napi_type_tag kMergeJobTag = VORNIK_MERGE_JOB_TAG;

}  // namespace vornik::addon
