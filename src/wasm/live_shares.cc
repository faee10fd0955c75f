// The WebAssembly build records no shares. Its host's weak references keep
// what they refer to alive until the current job ends once they are read, so a
// pass over them in a loop that never yields would keep every object it looked
// at; the maps come back through their finalizers when the event loop turns.

#include "addon/live_shares.h"

namespace vornik::addon {

LiveShares* LiveShares::of(napi_env /*env*/) noexcept { return nullptr; }
void LiveShares::track(MapShare* /*share*/) noexcept {}
void LiveShares::untrack(MapShare* /*share*/) noexcept {}
void LiveShares::releaseCollected(napi_env /*env*/) noexcept {}

}  // namespace vornik::addon
