#pragma once
// Time spent per phase of a merge and of writing its document, for the
// benchmark's breakdown. Compiled in only with -DVORNIK_PHASE_TIMES=ON (a
// separate build); otherwise VORNIK_PHASE costs nothing.

#if defined(VORNIK_PHASE_TIMES)
#include <chrono>

namespace vornik {

// Milliseconds summed per phase, on the thread that ran it (the calling thread).
struct PhaseTimes {
  double readStrings = 0;
  double parse = 0;
  double decode = 0;
  double chain = 0;
  double encode = 0;
  double writeDocument = 0;
  double createString = 0;
};

inline PhaseTimes& phaseTimes() {
  thread_local PhaseTimes times;
  return times;
}

class PhaseTimer {
 public:
  explicit PhaseTimer(double& slot) : slot_(slot), start_(std::chrono::steady_clock::now()) {}
  ~PhaseTimer() {
    slot_ += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
  }
  PhaseTimer(const PhaseTimer&) = delete;
  PhaseTimer& operator=(const PhaseTimer&) = delete;

 private:
  double& slot_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace vornik

#define VORNIK_PHASE(name) ::vornik::PhaseTimer vornikPhaseTimer_##name(::vornik::phaseTimes().name)
#else
#define VORNIK_PHASE(name) ((void)0)
#endif
