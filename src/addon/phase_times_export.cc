// Benchmark builds only (VORNIK_PHASE_TIMES): a second export, phaseTimes(),
// that returns the milliseconds spent per phase on this thread since the last
// call and starts the counts again.
#if defined(VORNIK_PHASE_TIMES)
#include <node_api.h>

#include <cstddef>

#include "addon/members.h"
#include "base/phase_times.h"

namespace vornik::addon {
namespace {

napi_value takePhaseTimes(napi_env env, napi_callback_info) {
  const PhaseTimes times = phaseTimes();
  phaseTimes() = PhaseTimes{};
  napi_value result = nullptr;
  napi_create_object(env, &result);
  for (std::size_t phase = 0; phase < kPhaseCount; ++phase) {
    napi_value value = nullptr;
    napi_create_double(env, times[phase], &value);
    napi_set_named_property(env, result, kPhaseNames[phase], value);
  }
  return result;
}

}  // namespace

void exportPhaseTimes(napi_env env, napi_value exports) {
  napi_value function = nullptr;
  if (napi_create_function(env, "phaseTimes", NAPI_AUTO_LENGTH, takePhaseTimes, nullptr, &function) == napi_ok) {
    napi_set_named_property(env, exports, "phaseTimes", function);
  }
}

}  // namespace vornik::addon
#endif
