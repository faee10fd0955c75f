// WorkPool on the calling thread alone, for platforms without threads
// (WebAssembly): the same interface as the oneTBB pool, chosen by the build
// instead of work_pool.cc. Parallelism sees one thread and hands every step
// the calling thread's ForEachPiece.

#include "base/work_pool.h"

#include <utility>

namespace vornik {

struct WorkPool::Arena {};

struct PoolTasks::Group {};

WorkPool::WorkPool(int /*threads*/) : threads_(1), arena_(std::make_unique<Arena>()) {}

WorkPool::~WorkPool() = default;

WorkPool& WorkPool::process() {
  static WorkPool* pool = new WorkPool(1);
  return *pool;
}

bool WorkPool::isStarted() const { return false; }

void WorkPool::forEachPiece(std::size_t n, const PieceBody& body) { onCallingThread(n, body); }

ForEachPiece WorkPool::pieces() { return onCallingThread; }

PoolTasks::PoolTasks(WorkPool& pool) : pool_(pool), group_(std::make_unique<Group>()) {}

PoolTasks::~PoolTasks() = default;

// A task runs at once: there is no other thread to give it to.
void PoolTasks::start(std::function<void()> task) { task(); }

void PoolTasks::wait() {}

}  // namespace vornik
