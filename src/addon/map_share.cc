/*
 * Keeps the host's count of external memory in step with what a share holds, and lets a share drop
 * its map early or leave it to the finalizer.
 */
#include "addon/map_share.h"

#include "addon/live_shares.h"

namespace vornik::addon {

void MapShare::report(napi_env env) noexcept {
  const auto bytes = static_cast<std::int64_t>(map_->memoryBytes());
  if (bytes == reported_) return;
  std::int64_t total = 0;
  // Recorded only on success, so a refused change stays in the next difference: with 100 reported
  // and 140 held, +40 is asked again.
  if (napi_adjust_external_memory(env, bytes - reported_, &total) == napi_ok) reported_ = bytes;
}

void MapShare::withdraw(napi_env env) noexcept {
  if (reported_ == 0) return;
  std::int64_t total = 0;
  napi_adjust_external_memory(env, -reported_, &total);
  reported_ = 0;
}

void MapShare::release(napi_env env) noexcept {
  withdraw(env);
  map_.reset();
}

void finalizeMapShare(napi_env env, void* data, void* /*hint*/) {
  auto* share = static_cast<MapShare*>(data);
  // Changes nothing after release(), which left reported_ at 0.
  share->withdraw(env);
  if (share->registry != nullptr) share->registry->untrack(share);
  if (share->value != nullptr) napi_delete_reference(env, share->value);
  delete share;
}

}  // namespace vornik::addon
