#include "merge/work_pool.h"

#include <tbb/info.h>

#include <algorithm>

namespace vornik {

// The calling thread joins the arena while it waits, so the arena has one slot
// for it and threads - 1 worker threads; with 1 the caller does all the work.
WorkPool::WorkPool(int threads)
    : threads_(std::max(threads, 1)), arena_(threads_, 1) {}

WorkPool& WorkPool::process() {
  // default_concurrency() honours the process's CPU affinity mask.
  static WorkPool* pool = new WorkPool(tbb::info::default_concurrency());
  return *pool;
}

}  // namespace vornik
