#pragma once
// Time spent per phase of a merge and of writing its document, for the
// benchmark's breakdown. The phases are timed only in a build with
// -DVORNIK_PHASE_TIMES=ON (a separate one); otherwise timed() is the plain
// call. Here in base, which every layer may include.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

#if defined(VORNIK_PHASE_TIMES)
#include <chrono>
#endif

namespace vornik {

enum class Phase : std::uint8_t {
  /// Copying the input strings out of JavaScript.
  ReadStrings,
  /// Reading the input texts as records.
  Parse,
  /// Decoding the records' mappings into maps.
  Decode,
  /// Chaining the maps into one.
  Chain,
  /// Writing the merged map's mappings text.
  Encode,
  /// Writing the JSON document.
  WriteDocument,
  /// Making the JavaScript string of the document or URL.
  CreateString,
};

inline constexpr std::size_t kPhaseCount = 7;
// The name of each phase in the benchmark's breakdown, in Phase order.
inline constexpr std::array<const char*, kPhaseCount> kPhaseNames = {
    "readStrings", "parse", "decode", "chain", "encode", "writeDocument", "createString"};

#if defined(VORNIK_PHASE_TIMES)

// Milliseconds summed per phase, on the thread that ran it (the calling thread).
using PhaseTimes = std::array<double, kPhaseCount>;

inline PhaseTimes& phaseTimes() {
  thread_local PhaseTimes times{};
  return times;
}

// f(args...), its time added to `phase`.
template <class F, class... Args>
decltype(auto) timed(Phase phase, F&& f, Args&&... args) {
  struct Timer {
    Phase phase;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    ~Timer() {
      phaseTimes()[static_cast<std::size_t>(phase)] +=
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
  } timer{phase};
  return std::invoke(std::forward<F>(f), std::forward<Args>(args)...);
}

#else

template <class F, class... Args>
decltype(auto) timed(Phase /*phase*/, F&& f, Args&&... args) {
  return std::invoke(std::forward<F>(f), std::forward<Args>(args)...);
}

#endif

}  // namespace vornik
