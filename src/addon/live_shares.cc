#include "addon/live_shares.h"

#include <algorithm>
#include <new>

#include "addon/map_share.h"

namespace vornik::addon {
namespace {

// A pass is not worth making for less than this much, nor for fewer shares:
// dead maps below these sizes wait for the next pass or their finalizers.
constexpr std::int64_t kPassBytes = 16 * 1024 * 1024;
constexpr std::size_t kPassShares = 1024;

}  // namespace

LiveShares* LiveShares::of(napi_env env) noexcept {
  void* data = nullptr;
  if (napi_get_instance_data(env, &data) == napi_ok && data != nullptr) return static_cast<LiveShares*>(data);
  auto* registry = new (std::nothrow) LiveShares();
  if (registry == nullptr) return nullptr;
  if (napi_set_instance_data(env, registry, finalize, nullptr) != napi_ok) {
    delete registry;
    return nullptr;
  }
  return registry;
}

// Runs when the environment is torn down, before or after the finalizers of
// the shares still recorded, in no set order: the last of them frees it.
void LiveShares::finalize(napi_env /*env*/, void* data, void* /*hint*/) {
  auto* registry = static_cast<LiveShares*>(data);
  registry->environmentGone_ = true;
  if (registry->shares_.empty()) delete registry;
}

void LiveShares::track(MapShare* share) noexcept {
  if (share->value == nullptr) return;
  try {
    shares_.push_back(share);
  } catch (const std::bad_alloc&) {
    return;
  }
  share->registry = this;
  share->slot = shares_.size() - 1;
  bytesSincePass_ += share->reported();
}

void LiveShares::untrack(MapShare* share) noexcept {
  remove(share->slot);
  if (environmentGone_ && shares_.empty()) delete this;
}

void LiveShares::remove(std::size_t slot) noexcept {
  MapShare* share = shares_[slot];
  share->registry = nullptr;
  shares_[slot] = shares_.back();
  shares_[slot]->slot = slot;
  shares_.pop_back();
}

bool LiveShares::due() const noexcept {
  return bytesSincePass_ >= std::max(kPassBytes, bytesAfterPass_ / 4) ||
         shares_.size() >= std::max(kPassShares, sharesAfterPass_ + sharesAfterPass_ / 4);
}

void LiveShares::releaseCollected(napi_env env) noexcept {
  if (!due()) return;
  // Each look at a reference makes a handle; the scope takes them back.
  napi_handle_scope scope = nullptr;
  if (napi_open_handle_scope(env, &scope) != napi_ok) return;
  std::int64_t held = 0;
  for (std::size_t slot = shares_.size(); slot-- > 0;) {
    MapShare* share = shares_[slot];
    napi_value value = nullptr;
    if (napi_get_reference_value(env, share->value, &value) == napi_ok && value == nullptr) {
      share->release(env);
      remove(slot);
    } else {
      held += share->reported();
    }
  }
  napi_close_handle_scope(env, scope);
  bytesSincePass_ = 0;
  bytesAfterPass_ = held;
  sharesAfterPass_ = shares_.size();
}

}  // namespace vornik::addon
