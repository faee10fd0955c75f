#pragma once
// WorkPool: the data-parallel work pool that merges read and decode on, a
// oneTBB arena with a fixed number of threads.

#include <tbb/task_arena.h>

namespace vornik {

class WorkPool {
 public:
  // A pool of `threads` threads (at least 1). The arena starts on first use.
  explicit WorkPool(int threads);
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  // The process-wide pool, made on first use with one thread per processor
  // available to the process (the affinity mask counts). Never torn down.
  static WorkPool& process();

  int threadCount() const noexcept { return threads_; }
  // True once some job has run on the pool's threads.
  bool isStarted() const { return arena_.is_active(); }

  // Runs `job` inside the arena and waits for it; parallel algorithms called
  // from `job` use the pool's threads. Safe to call from several threads at once.
  template <class Job>
  void run(Job&& job) {
    arena_.execute(job);
  }

 private:
  int threads_;
  tbb::task_arena arena_;
};

}  // namespace vornik
