#pragma once
// The simdjson kernels that the JSON reader is built for, and the choice among
// them that readVlqMap makes.

#include <span>

#include "base/result.h"
#include "format/input_text.h"
#include "format/vlq_map.h"

namespace vornik {

enum class JsonKernel : unsigned char {
  /// AVX2, BMI and PCLMUL: x86-64 processors since 2013.
  Haswell,
  /// SSE 4.2 and PCLMUL: older x86-64 processors.
  Westmere,
  /// Portable code: any processor.
  Fallback,
  /// NEON: every 64-bit ARM processor.
  Arm64,
};

// "haswell", "westmere", "fallback" or "arm64".
const char* jsonKernelName(JsonKernel kernel) noexcept;

// The kernels built for this processor family that this processor runs, best
// first. Never empty.
std::span<const JsonKernel> runnableJsonKernels();

// readVlqMap with a given kernel, which must be among runnableJsonKernels():
// every kernel reads every text the same way.
Result<VlqMap, ReadError> readVlqMapWith(JsonKernel kernel, const InputText& text, const ReadOptions& options = {});

}  // namespace vornik
