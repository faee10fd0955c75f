#pragma once
// WorkPool: the data-parallel work pool that merges read and decode on, with a
// fixed number of threads. The build picks one file behind it: oneTBB
// (work_pool.cc), threads of its own (work_pool_threads.cc, Windows) or the
// calling thread alone (work_pool_serial.cc, WebAssembly); all other code
// reaches it through this class and ForEachPiece.

#include <cstddef>
#include <functional>
#include <memory>

#include "base/for_each_piece.h"

namespace vornik {

class WorkPool {
 public:
  // A pool of `threads` threads (at least 1). Its threads start on first use.
  explicit WorkPool(int threads);
  ~WorkPool();
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  // The process-wide pool, made on first use with one thread per processor
  // available to the process (the affinity mask counts). Never torn down.
  static WorkPool& process();

  int threadCount() const noexcept { return threads_; }
  // True once some job has run on the pool's threads.
  bool isStarted() const;

  // Runs body(begin, end) over pieces of [0, n) and waits. The range is halved
  // recursively down to single indices; a piece is a run of consecutive
  // indices that one thread handles in ascending order. Safe to call from
  // several threads at once, and from inside a piece.
  void forEachPiece(std::size_t n, const PieceBody& body);
  // forEachPiece as a ForEachPiece, for the model and the formats.
  ForEachPiece pieces();

 private:
  friend class PoolTasks;
  struct Arena;

  int threads_;
  std::unique_ptr<Arena> arena_;
};

// Tasks started on a pool one by one while the caller goes on, and waited for
// together.
class PoolTasks {
 public:
  explicit PoolTasks(WorkPool& pool);
  ~PoolTasks();  // waits for the tasks still running
  PoolTasks(const PoolTasks&) = delete;
  PoolTasks& operator=(const PoolTasks&) = delete;

  // Starts `task` and returns at once; the task must not touch anything the
  // caller changes before wait().
  void start(std::function<void()> task);
  // Waits until every task started has run (helping with them meanwhile).
  void wait();

 private:
  struct Group;

  WorkPool& pool_;
  std::unique_ptr<Group> group_;
};

}  // namespace vornik
