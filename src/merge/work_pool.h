#pragma once
// WorkPool: the data-parallel work pool that merges read and decode on, a
// oneTBB arena with a fixed number of threads.

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_group.h>
#include <tbb/task_arena.h>

#include <cstddef>
#include <functional>

#include "model/for_each_piece.h"

// oneTBB's own synchronisation is not built with ThreadSanitizer, so the
// hand-overs it makes (job start, piece end, join, job end) are declared to it.
#if defined(__SANITIZE_THREAD__)
#define VORNIK_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VORNIK_TSAN 1
#endif
#endif
// One sync object for every job: a thread takes the hand-over before it reads
// anything a job gave it (even the job's closure).
#if defined(VORNIK_TSAN)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
namespace vornik { inline char poolHandover; }
#define VORNIK_HANDOVER_SEND() __tsan_release(&::vornik::poolHandover)
#define VORNIK_HANDOVER_TAKE() __tsan_acquire(&::vornik::poolHandover)
#else
#define VORNIK_HANDOVER_SEND() ((void)0)
#define VORNIK_HANDOVER_TAKE() ((void)0)
#endif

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

  // Runs body(begin, end) over pieces of [0, n) and waits. The range is halved
  // recursively down to single indices; a piece is a run of consecutive
  // indices that one thread handles in ascending order. Safe to call from
  // several threads at once.
  template <class Body>
  void forEachPiece(std::size_t n, const Body& body) {
    auto piece = [&](const tbb::blocked_range<std::size_t>& range) {
      VORNIK_HANDOVER_TAKE();
      body(range.begin(), range.end());
      VORNIK_HANDOVER_SEND();
    };
    auto job = [&] {
      VORNIK_HANDOVER_TAKE();
      tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n, 1), piece, tbb::simple_partitioner());
      VORNIK_HANDOVER_SEND();
    };
    // When the arena is full, another thread may run `job` for us.
    VORNIK_HANDOVER_SEND();
    arena_.execute(job);
    VORNIK_HANDOVER_TAKE();
  }

  // Starts `task` on the pool as part of `group` and returns at once; the
  // task must not touch anything the caller changes before waitTasks.
  template <class Task>
  void startTask(tbb::task_group& group, const Task& task) {
    auto job = [&group, &task] {
      group.run([task] {
        VORNIK_HANDOVER_TAKE();
        task();
        VORNIK_HANDOVER_SEND();
      });
    };
    VORNIK_HANDOVER_SEND();
    arena_.execute(job);
  }

  // Waits until every task of `group` has run (helping with them meanwhile).
  void waitTasks(tbb::task_group& group) {
    arena_.execute([&group] { group.wait(); });
    VORNIK_HANDOVER_TAKE();
  }

 private:
  int threads_;
  tbb::task_arena arena_;
};

// The pool's forEachPiece as the model's and the formats' ForEachPiece.
inline ForEachPiece piecesOn(WorkPool& pool) {
  return [&pool](std::size_t n, const std::function<void(std::size_t, std::size_t)>& body) {
    pool.forEachPiece(n, body);
  };
}

}  // namespace vornik
