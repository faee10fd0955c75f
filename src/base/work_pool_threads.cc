// WorkPool on threads of its own (std::thread): the same interface as the
// oneTBB pool of work_pool.cc, chosen by the build instead of it; Windows
// takes it, oneTBB having no MinGW build.
//
// A job is a count of indices that threads claim one at a time from an
// atomic counter. A caller puts its job on the pool's list, claims indices
// itself until none are left, takes the job off the list and waits for the
// pool's threads still inside it. A job started inside a piece is a job like
// any other: its caller waits for its own helpers only, so waits nest
// without cycles. Idle threads look for work a short while before they
// sleep, so that the steps of a merge, which follow each other closely, find
// them awake; every hand-over that a busy pool makes (entering a job,
// claiming an index, leaving) is a few atomic operations, with no mutex that
// the pool's threads would queue on.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "base/work_pool.h"

#if defined(_WIN32)
#include <windows.h>
#elif defined(__linux__)
#include <sched.h>
#endif

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#define VORNIK_SPIN_PAUSE() _mm_pause()
#elif defined(__aarch64__)
#define VORNIK_SPIN_PAUSE() asm volatile("yield")
#else
#define VORNIK_SPIN_PAUSE() ((void)0)
#endif

namespace vornik {
namespace {

// How long an idle thread looks for work before it sleeps, and a waiting
// caller before it blocks: first with a pause between looks, then yielding
// the processor between them.
constexpr std::chrono::microseconds kPauseFor{50};
constexpr std::chrono::microseconds kYieldUntil{1000};

// The processors this process may run on.
int processorsAvailable() {
#if defined(_WIN32)
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    int count = 0;
    for (; process != 0; process &= process - 1) ++count;
    return count;
  }
#elif defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(CPU_COUNT(&set), 1);
#endif
  return std::max(static_cast<int>(std::thread::hardware_concurrency()), 1);
}

// True as soon as `ready()` holds; false if it still does not after the
// pause and the yield rounds.
template <typename Ready>
bool spinUntil(const Ready& ready) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  do {
    for (int i = 0; i < 64; ++i) {
      if (ready()) return true;
      VORNIK_SPIN_PAUSE();
    }
  } while (Clock::now() - start < kPauseFor);
  do {
    if (ready()) return true;
    std::this_thread::yield();
  } while (Clock::now() - start < kYieldUntil);
  return ready();
}

// A lock for the few instructions of a list operation, which the pool's
// threads take all at once when a job comes: a mutex would put them to
// sleep in turn.
class SpinLock {
 public:
  void lock() noexcept {
    for (int spins = 0;; ++spins) {
      if (!held_.load(std::memory_order_relaxed) && !held_.exchange(true, std::memory_order_acquire)) return;
      if (spins < 64) {
        VORNIK_SPIN_PAUSE();
      } else {
        std::this_thread::yield();  // the holder may have been put off its processor
      }
    }
  }
  void unlock() noexcept { held_.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> held_{false};
};

// A counter to sleep on until it changes: the pool's threads wait on one for
// work, callers on another for helpers to leave. Not std::atomic::wait, which
// can miss a notification where the platform has no futex (libstdc++ 12 on
// Windows): a sleeper waits on a condition variable, which a ring touches
// only when someone sleeps.
class Bell {
 public:
  std::uint32_t heard() const noexcept { return rings_.load(); }
  // Sleeps while nothing rang since heard() gave `last`.
  void sleepAfter(std::uint32_t last) {
    std::unique_lock<std::mutex> lock(mutex_);
    sleepers_.fetch_add(1);
    while (rings_.load() == last) woken_.wait(lock);
    sleepers_.fetch_sub(1);
  }
  void ring() {
    rings_.fetch_add(1);
    if (sleepers_.load() == 0) return;
    // A sleeper is either still to look at the count, or waiting.
    { std::lock_guard<std::mutex> lock(mutex_); }
    woken_.notify_all();
  }

 private:
  std::atomic<std::uint32_t> rings_{0};
  std::atomic<int> sleepers_{0};
  std::mutex mutex_;
  std::condition_variable woken_;
};

// One job: `count` indices, each run once by the thread that claims it.
class PoolJob {
 public:
  explicit PoolJob(std::size_t count) : count_(count) {}
  virtual ~PoolJob() = default;
  PoolJob(const PoolJob&) = delete;
  PoolJob& operator=(const PoolJob&) = delete;

  bool hasIndicesLeft() const noexcept { return next_.load(std::memory_order_relaxed) < count_; }

  // Claims and runs indices until none are left. A failure stops the job: no
  // index is claimed after it, and the first is kept for the caller.
  void work() noexcept {
    for (;;) {
      const std::size_t index = next_.fetch_add(1, std::memory_order_relaxed);
      if (index >= count_) return;
      try {
        run(index);
      } catch (...) {
        fail(std::current_exception());
        return;
      }
    }
  }

  // The pool's threads inside the job. One enters under the list's lock
  // while the job is on the list, so none enters after it is withdrawn.
  void enter() noexcept { helpers_.fetch_add(1, std::memory_order_relaxed); }
  // Its last access to the job: the caller may end the job right after.
  void leave() noexcept { helpers_.fetch_sub(1); }
  bool helpersGone() const noexcept { return helpers_.load() == 0; }

  // The first failure of the job, once the helpers are gone.
  std::exception_ptr failure() const noexcept { return failure_; }

 protected:
  virtual void run(std::size_t index) = 0;

 private:
  void fail(std::exception_ptr failure) noexcept {
    next_.store(count_, std::memory_order_relaxed);
    std::lock_guard<std::mutex> lock(failureMutex_);
    if (!failure_) failure_ = std::move(failure);
  }

  const std::size_t count_;
  std::atomic<std::size_t> next_{0};
  std::atomic<int> helpers_{0};
  std::mutex failureMutex_;
  std::exception_ptr failure_;
};

// The pieces of one forEachPiece call: index k is body(k, k + 1).
class PiecesJob final : public PoolJob {
 public:
  PiecesJob(std::size_t n, const PieceBody& body) : PoolJob(n), body_(body) {}

 private:
  void run(std::size_t index) override { body_(index, index + 1); }
  const PieceBody& body_;
};

// One task of PoolTasks.
class TaskJob final : public PoolJob {
 public:
  explicit TaskJob(std::function<void()> task) : PoolJob(1), task_(std::move(task)) {}

 private:
  void run(std::size_t /*index*/) override {
    task_();
    task_ = nullptr;  // what the task holds goes with it, on the thread that ran it
  }
  std::function<void()> task_;
};

}  // namespace

struct WorkPool::Arena {
  explicit Arena(int workers) : workers(workers) {}

  ~Arena() {
    stopping.store(true);
    work.ring();
    for (std::thread& thread : threads) thread.join();
  }

  // The pool counts as started from its first job, whether or not it has
  // threads of its own to start.
  void noteUse() noexcept {
    if (!used.load(std::memory_order_relaxed)) used.store(true, std::memory_order_relaxed);
  }

  // Puts `job` on the list, where the pool's threads find it.
  void publish(PoolJob& job) {
    {
      std::lock_guard<SpinLock> lock(listLock);
      if (threads.empty()) start();
      open.push_back(&job);
      openCount.store(open.size());
    }
    work.ring();
  }

  // Runs what is left of a job the caller published, takes it off the list
  // (no thread enters it after), then waits for the threads inside it.
  void finish(PoolJob& job) {
    job.work();
    {
      std::lock_guard<SpinLock> lock(listLock);
      auto found = std::find(open.begin(), open.end(), &job);
      if (found != open.end()) {
        open.erase(found);
        openCount.store(open.size());
      }
    }
    if (spinUntil([&job] { return job.helpersGone(); })) return;
    for (;;) {
      const std::uint32_t last = helpersLeft.heard();
      if (job.helpersGone()) return;
      helpersLeft.sleepAfter(last);
    }
  }

  const int workers;  // threads of the pool's own; callers make up the rest
  std::atomic<bool> used{false};

 private:
  // On the first job, under the list's lock.
  void start() {
    threads.reserve(static_cast<std::size_t>(workers));
    for (int i = 0; i < workers; ++i) threads.emplace_back([this] { serve(); });
  }

  // The oldest job with indices left, entered; null when there is none.
  // Jobs with none left come off the list on the way.
  PoolJob* take() {
    std::lock_guard<SpinLock> lock(listLock);
    auto kept = std::remove_if(open.begin(), open.end(), [](PoolJob* job) { return !job->hasIndicesLeft(); });
    open.erase(kept, open.end());
    openCount.store(open.size());
    if (open.empty()) return nullptr;
    open.front()->enter();
    return open.front();
  }

  void serve() {
    for (;;) {
      if (PoolJob* job = take()) {
        job->work();
        job->leave();
        helpersLeft.ring();
        continue;
      }
      auto workOrStop = [this] { return openCount.load() != 0 || stopping.load(); };
      if (!spinUntil(workOrStop)) {
        const std::uint32_t last = work.heard();
        if (!workOrStop()) work.sleepAfter(last);
      }
      if (stopping.load()) return;
    }
  }

  SpinLock listLock;
  std::vector<PoolJob*> open;             // jobs that may have indices left, oldest first
  std::atomic<std::size_t> openCount{0};  // open.size(), for the threads that look for work
  std::vector<std::thread> threads;       // under listLock until the destructor
  std::atomic<bool> stopping{false};
  Bell work;         // rung for a new job, and to stop
  Bell helpersLeft;  // rung as a thread leaves a job
};

struct PoolTasks::Group {
  std::vector<std::unique_ptr<TaskJob>> tasks;
};

// The calling thread takes one of the pool's threads' places while it waits,
// so the pool has threads - 1 threads of its own; never more than the
// processors available, past which threads only take turns (oneTBB caps its
// workers the same way). The pieces are cut for `threads` all the same.
WorkPool::WorkPool(int threads)
    : threads_(std::max(threads, 1)), arena_(std::make_unique<Arena>(std::min(threads_, processorsAvailable()) - 1)) {}

WorkPool::~WorkPool() = default;

WorkPool& WorkPool::process() {
  static WorkPool* pool = new WorkPool(processorsAvailable());
  return *pool;
}

bool WorkPool::isStarted() const { return arena_->used.load(std::memory_order_relaxed); }

void WorkPool::forEachPiece(std::size_t n, const PieceBody& body) {
  if (n == 0) return;
  arena_->noteUse();
  if (n == 1 || arena_->workers == 0) {
    for (std::size_t k = 0; k < n; ++k) body(k, k + 1);
    return;
  }
  PiecesJob job(n, body);
  arena_->publish(job);
  arena_->finish(job);
  if (std::exception_ptr failure = job.failure()) std::rethrow_exception(failure);
}

ForEachPiece WorkPool::pieces() {
  return [this](std::size_t n, const PieceBody& body) { forEachPiece(n, body); };
}

PoolTasks::PoolTasks(WorkPool& pool) : pool_(pool), group_(std::make_unique<Group>()) {}

PoolTasks::~PoolTasks() { wait(); }

// Without threads of the pool's own, the task waits for wait() to run it.
void PoolTasks::start(std::function<void()> task) {
  pool_.arena_->noteUse();
  group_->tasks.push_back(std::make_unique<TaskJob>(std::move(task)));
  if (pool_.arena_->workers != 0) pool_.arena_->publish(*group_->tasks.back());
}

void PoolTasks::wait() {
  // Every task that no thread has taken yet first, then the waits: a task
  // taken by another thread does not hold up the ones behind it.
  for (std::unique_ptr<TaskJob>& job : group_->tasks) job->work();
  std::exception_ptr first;
  for (std::unique_ptr<TaskJob>& job : group_->tasks) {
    pool_.arena_->finish(*job);
    if (!first) first = job->failure();
  }
  group_->tasks.clear();
  if (first) std::rethrow_exception(first);
}

}  // namespace vornik
