#pragma once
// LiveShares: the map shares that one environment's SourceMap objects and
// external handles hold, each with a weak reference to its JavaScript value.
//
// Finalizers run on a later turn of the event loop, never inside a garbage
// collection (see module.cc). A loop of merges that never yields would then
// keep the map of every object that died in it until the loop ends, however
// often the collector runs. So the factories first release the maps of the
// values that the collector has already found dead (their weak references are
// empty from that collection on); each finalizer later frees what is left of
// its share.

#include <node_api.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vornik::addon {

class MapShare;

class LiveShares {
 public:
  // The registry of `env`, made on first use and kept as its instance data;
  // null when it cannot be made (the shares then wait for their finalizers).
  static LiveShares* of(napi_env env) noexcept;

  // Records `share`, whose `value` refers weakly to its JavaScript value.
  // Without memory for the record the share is left to its finalizer.
  void track(MapShare* share) noexcept;
  // Forgets `share`, whose finalizer runs; a registry whose environment has
  // gone is freed with its last share.
  void untrack(MapShare* share) noexcept;

  // Releases the maps of the tracked values that the collector has found
  // dead, once enough has been added since the last pass to pay for it: the
  // bytes reported since then reach those still held after it, or the shares
  // are twice as many. Each pass looks at every share, so the cost per share
  // added stays constant however many stay alive.
  void releaseCollected(napi_env env) noexcept;

 private:
  static void finalize(napi_env env, void* data, void* hint);
  void remove(std::size_t slot) noexcept;
  bool due() const noexcept;

  std::vector<MapShare*> shares_;
  std::int64_t bytesSincePass_ = 0;
  std::int64_t bytesAfterPass_ = 0;
  std::size_t sharesAfterPass_ = 0;
  bool environmentGone_ = false;
};

}  // namespace vornik::addon
