#pragma once
// The simdjson kernel that the JSON reader of this translation unit is built
// for.
//
// simdjson's on-demand front end is compiled for one kernel (its "builtin"
// implementation), and with the compiler's default x86-64 target that is the
// portable fallback kernel. So the reader's sources (reader.cc,
// read_vlq_map.cc) are compiled once per kernel, with VORNIK_JSON_KERNEL naming it,
// and readVlqMap picks the best one the processor runs (kernels.cc).
// Each copy lives in a namespace of its own (vornik::json_<kernel>), and its
// functions are compiled for that kernel's instruction set through a target
// region, so no code for AVX2 can stand in for portable code elsewhere: only
// what is defined inside the region gets the wider target, never the standard
// library's templates.

#if !defined(VORNIK_JSON_KERNEL)
#error "VORNIK_JSON_KERNEL names the simdjson kernel of this reader (set by the build)"
#endif

#define SIMDJSON_BUILTIN_IMPLEMENTATION VORNIK_JSON_KERNEL
// simdjson forces its functions inline, which GCC refuses where a function
// compiled for the default target (std::pair's constructor, from which
// simdjson builds its object fields) calls one compiled for the kernel's. So
// for such kernels they are plain inline functions, which the compiler still
// inlines into the reader, whose functions are compiled for the kernel too.
#if VORNIK_JSON_KERNEL_TARGETED
#define simdjson_inline inline
#endif
#include <simdjson.h>

#define VORNIK_JSON_CONCAT2(a, b) a##b
#define VORNIK_JSON_CONCAT(a, b) VORNIK_JSON_CONCAT2(a, b)
// The namespace of this kernel's reader: json_haswell, json_westmere, ...
#define VORNIK_JSON_NAMESPACE VORNIK_JSON_CONCAT(json_, VORNIK_JSON_KERNEL)

// Opens and closes the kernel's region and namespace around the reader's
// definitions; the instruction sets are those of simdjson's own regions.
// Standard headers must be included before the region opens.
#if SIMDJSON_BUILTIN_IMPLEMENTATION_IS(haswell)
#define VORNIK_JSON_REGION_BEGIN SIMDJSON_TARGET_REGION("avx2,bmi,pclmul,lzcnt,popcnt")
#define VORNIK_JSON_REGION_END SIMDJSON_UNTARGET_REGION
#elif SIMDJSON_BUILTIN_IMPLEMENTATION_IS(westmere)
#define VORNIK_JSON_REGION_BEGIN SIMDJSON_TARGET_REGION("sse4.2,pclmul,popcnt")
#define VORNIK_JSON_REGION_END SIMDJSON_UNTARGET_REGION
#else
#define VORNIK_JSON_REGION_BEGIN
#define VORNIK_JSON_REGION_END
#endif

#define VORNIK_JSON_BEGIN  \
  VORNIK_JSON_REGION_BEGIN \
  namespace vornik {       \
  namespace VORNIK_JSON_NAMESPACE {
#define VORNIK_JSON_END \
  }                     \
  }                     \
  VORNIK_JSON_REGION_END
