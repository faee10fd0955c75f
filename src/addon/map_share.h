#pragma once
// The native data of SourceMap objects and of their external handles: a share
// of a map, which tells the host how much native memory it keeps alive.

#include <node_api.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "format/encoded_map.h"

namespace vornik::addon {

class LiveShares;

// What a SourceMap object wraps, and what an external handle made from it
// holds: each is a share of the same map, so the map outlives the object for
// as long as a handle refers to it.
//
// The host's collector sees only the small JavaScript object, so each share
// reports the whole map's native memory to the host of the environment that
// holds it: a map kept by an object and a handle is counted twice, which is
// safe, where counting it once would let the other share's memory go unseen.
class MapShare {
 public:
  explicit MapShare(std::shared_ptr<HeldMap> map) noexcept : map_(std::move(map)) {}
  MapShare(const MapShare&) = delete;
  MapShare& operator=(const MapShare&) = delete;

  HeldMap& held() const noexcept { return *map_; }
  // Another share of the same map, which has reported nothing yet.
  std::unique_ptr<MapShare> share() const { return std::make_unique<MapShare>(map_); }

  // Tells the host what the map holds now, by the change since the last report.
  void report(napi_env env) noexcept;
  // Takes back all that this share reported.
  void withdraw(napi_env env) noexcept;
  std::int64_t reported() const noexcept { return reported_; }

  // Lets go of the map once the share's JavaScript value is dead: takes back
  // what the share reported and frees the map unless another share holds it.
  // Only the finalizer touches the share afterwards.
  void release(napi_env env) noexcept;

  // A weak reference to the share's JavaScript value (its object or
  // external), and where the share is recorded in its environment's
  // LiveShares, if it is.
  napi_ref value = nullptr;
  LiveShares* registry = nullptr;
  std::size_t slot = 0;

 private:
  std::shared_ptr<HeldMap> map_;
  std::int64_t reported_ = 0;
};

// The finalizer of SourceMap objects and external handles: takes back the
// memory the share reported, forgets it in its environment's registry,
// deletes the weak reference to its value, and frees it.
void finalizeMapShare(napi_env env, void* data, void* hint);

}  // namespace vornik::addon
