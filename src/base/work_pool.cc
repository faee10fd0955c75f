#include "base/work_pool.h"

#include <tbb/blocked_range.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <utility>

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
namespace {
char poolHandover;
}
#define VORNIK_HANDOVER_SEND() __tsan_release(&poolHandover)
#define VORNIK_HANDOVER_TAKE() __tsan_acquire(&poolHandover)
#define VORNIK_TASK_SEND(object) __tsan_release(const_cast<void*>(static_cast<const void*>(object)))
#define VORNIK_TASK_TAKE(object) __tsan_acquire(const_cast<void*>(static_cast<const void*>(object)))
#else
#define VORNIK_HANDOVER_SEND() ((void)0)
#define VORNIK_HANDOVER_TAKE() ((void)0)
#define VORNIK_TASK_SEND(object) ((void)0)
#define VORNIK_TASK_TAKE(object) ((void)0)
#endif

namespace {
// The hand-over sent, or taken, however a scope ends: an exception that a
// piece or task throws reaches the waiting thread through oneTBB too.
struct HandoverOnExit {
  ~HandoverOnExit() { VORNIK_HANDOVER_SEND(); }
};
struct TakeoverOnExit {
  ~TakeoverOnExit() { VORNIK_HANDOVER_TAKE(); }
};
}  // namespace

namespace vornik {

struct WorkPool::Arena {
  // The calling thread joins the arena while it waits, so the arena has one
  // slot for it and threads - 1 worker threads; with 1 the caller does all the
  // work.
  explicit Arena(int threads) : arena(threads, 1) {}
  tbb::task_arena arena;
};

struct PoolTasks::Group {
  tbb::task_group group;
};

WorkPool::WorkPool(int threads) : threads_(std::max(threads, 1)), arena_(std::make_unique<Arena>(threads_)) {}

WorkPool::~WorkPool() = default;

WorkPool& WorkPool::process() {
  // default_concurrency() honours the process's CPU affinity mask.
  static WorkPool* pool = new WorkPool(tbb::info::default_concurrency());
  return *pool;
}

bool WorkPool::isStarted() const { return arena_->arena.is_active(); }

namespace {

// The body of a job's parallel_for. oneTBB copies it into each task it
// splits off and hands the task to another thread by its own means, so each
// copy is declared handed over at its address: the copier releases it, the
// thread that runs the copy takes it before it reads it.
class Piece {
 public:
  explicit Piece(const PieceBody& body) noexcept : body_(&body) {}
  Piece(const Piece& other) noexcept : body_(other.body_) { VORNIK_TASK_SEND(this); }
  Piece& operator=(const Piece&) = delete;

  void operator()(const tbb::blocked_range<std::size_t>& range) const {
    VORNIK_TASK_TAKE(this);
    VORNIK_HANDOVER_TAKE();
    const HandoverOnExit handover;
    (*body_)(range.begin(), range.end());
  }

 private:
  const PieceBody* body_;
};

}  // namespace

void WorkPool::forEachPiece(std::size_t n, const PieceBody& body) {
  const Piece piece(body);
  auto job = [&] {
    VORNIK_HANDOVER_TAKE();
    const HandoverOnExit handover;
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n, 1), piece, tbb::simple_partitioner());
  };
  // When the arena is full, another thread may run `job` for us.
  VORNIK_HANDOVER_SEND();
  const TakeoverOnExit takeover;
  arena_->arena.execute(job);
}

ForEachPiece WorkPool::pieces() {
  return [this](std::size_t n, const PieceBody& body) { forEachPiece(n, body); };
}

PoolTasks::PoolTasks(WorkPool& pool) : pool_(pool), group_(std::make_unique<Group>()) {}

PoolTasks::~PoolTasks() { wait(); }

// As in forEachPiece, a full arena may hand `job` (and the wait) to another
// thread.
void PoolTasks::start(std::function<void()> task) {
  auto job = [this, &task] {
    VORNIK_HANDOVER_TAKE();
    const HandoverOnExit handover;
    group_->group.run([task = std::move(task)] {
      VORNIK_HANDOVER_TAKE();
      const HandoverOnExit handover;
      task();
    });
  };
  VORNIK_HANDOVER_SEND();
  const TakeoverOnExit takeover;
  pool_.arena_->arena.execute(job);
}

void PoolTasks::wait() {
  auto job = [this] {
    VORNIK_HANDOVER_TAKE();
    const HandoverOnExit handover;
    group_->group.wait();
  };
  VORNIK_HANDOVER_SEND();
  const TakeoverOnExit takeover;
  pool_.arena_->arena.execute(job);
}

}  // namespace vornik
