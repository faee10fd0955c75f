#include "addon/map_share.h"

namespace vornik::addon {

void MapShare::report(napi_env env) noexcept {
  const auto bytes = static_cast<std::int64_t>(map_->memoryBytes());
  if (bytes == reported_) return;
  std::int64_t total = 0;
  if (napi_adjust_external_memory(env, bytes - reported_, &total) == napi_ok) reported_ = bytes;
}

void MapShare::withdraw(node_api_basic_env env) noexcept {
  if (reported_ == 0) return;
  std::int64_t total = 0;
  napi_adjust_external_memory(env, -reported_, &total);
  reported_ = 0;
}

}  // namespace vornik::addon
