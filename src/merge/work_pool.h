#pragma once
// WorkPool: the data-parallel work pool that merges read and decode on.

#include <cstddef>
#include <functional>
#include <memory>

namespace vornik {

class WorkPool {
 public:
  // A pool of `threads` threads (at least 1).
  explicit WorkPool(int threads);
  ~WorkPool();
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  // The process-wide pool, made on first use with one thread per processor
  // available to the process.
  static WorkPool& process();

  int threadCount() const noexcept;

  // Runs body(begin, end) over pieces of [0, n) in parallel and waits; each piece
  // is a run of consecutive indices handled by one thread in ascending order.
  void forEachPiece(std::size_t n, const std::function<void(std::size_t, std::size_t)>& body);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vornik
