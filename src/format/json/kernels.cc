// readVlqMap: reads a text with the best simdjson kernel that the processor
// runs, chosen once per process.

#include <simdjson.h>

#include <array>
#include <utility>
#include <vector>

#include "format/json/kernels.h"
#include "format/read_hint.h"

namespace vornik {

// The entry point of each kernel's copy of the reader (read_vlq_map.cc).
#define VORNIK_JSON_KERNEL_ENTRY(kernel)                                                     \
  namespace json_##kernel {                                                                  \
    Result<VlqMap, ReadError> readVlqMap(const InputText& text, const ReadOptions& options); \
  }

#if defined(__x86_64__)
VORNIK_JSON_KERNEL_ENTRY(haswell)
VORNIK_JSON_KERNEL_ENTRY(westmere)
VORNIK_JSON_KERNEL_ENTRY(fallback)
#elif defined(__aarch64__)
VORNIK_JSON_KERNEL_ENTRY(arm64)
#else
VORNIK_JSON_KERNEL_ENTRY(fallback)
#endif

namespace {

// The kernels built for this processor family, best first (as the build
// compiles them: see CMakeLists.txt).
#if defined(__x86_64__)
constexpr std::array kBuiltKernels = {JsonKernel::Haswell, JsonKernel::Westmere, JsonKernel::Fallback};
#elif defined(__aarch64__)
constexpr std::array kBuiltKernels = {JsonKernel::Arm64};
#else
constexpr std::array kBuiltKernels = {JsonKernel::Fallback};
#endif

bool processorRuns(JsonKernel kernel) {
  if (kernel == JsonKernel::Fallback) return true;
  // simdjson checks the instruction sets that its kernel needs (CPUID).
  const simdjson::implementation* implementation = simdjson::get_available_implementations()[jsonKernelName(kernel)];
  return implementation != nullptr && implementation->supported_by_runtime_system();
}

JsonKernel bestKernel() {
  static const JsonKernel best = runnableJsonKernels().front();
  return best;
}

}  // namespace

const char* jsonKernelName(JsonKernel kernel) noexcept {
  switch (kernel) {
    case JsonKernel::Haswell: return "haswell";
    case JsonKernel::Westmere: return "westmere";
    case JsonKernel::Fallback: return "fallback";
    case JsonKernel::Arm64: return "arm64";
  }
  return "fallback";
}

std::span<const JsonKernel> runnableJsonKernels() {
  static const std::vector<JsonKernel> kernels = [] {
    std::vector<JsonKernel> runnable;
    for (JsonKernel kernel : kBuiltKernels) {
      if (processorRuns(kernel)) runnable.push_back(kernel);
    }
    // The last kernel built is portable code for its processor family.
    if (runnable.empty()) runnable.push_back(kBuiltKernels.back());
    return runnable;
  }();
  return kernels;
}

Result<VlqMap, ReadError> readVlqMapWith(JsonKernel kernel, const InputText& text, const ReadOptions& options) {
  switch (kernel) {
#if defined(__x86_64__)
    case JsonKernel::Haswell: return json_haswell::readVlqMap(text, options);
    case JsonKernel::Westmere: return json_westmere::readVlqMap(text, options);
    case JsonKernel::Fallback: return json_fallback::readVlqMap(text, options);
#elif defined(__aarch64__)
    case JsonKernel::Arm64: return json_arm64::readVlqMap(text, options);
#else
    case JsonKernel::Fallback: return json_fallback::readVlqMap(text, options);
#endif
    default: break;
  }
  return ReadError{std::string("the JSON reader is not built for the ") + jsonKernelName(kernel) + " kernel", 1, 1};
}

Result<VlqMap, ReadError> readVlqMap(const InputText& text, const ReadOptions& options) {
  Result<VlqMap, ReadError> read = readVlqMapWith(bestKernel(), text, options);
  if (!read) read.error().hint = notAMapHint(text.view());
  return read;
}

}  // namespace vornik
