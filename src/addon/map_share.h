#pragma once
// The native data of SourceMap objects and of their external handles.

#include <memory>

#include "format/encoded_map.h"

namespace vornik::addon {

// What a SourceMap object wraps: its share of its map. An external handle made
// from the object holds another share, so the map outlives the object for as
// long as a handle refers to it.
using MapShare = std::shared_ptr<HeldMap>;

// The record behind an external handle made by toExternalSourcemap.
struct MapHandle {
  MapShare map;
};

}  // namespace vornik::addon
