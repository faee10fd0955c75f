#include "base/work_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vornik {
namespace {

// Every index of [0, n) is run exactly once, in pieces that lie inside the
// range, whatever the pool's size and the job's.
TEST(WorkPool, RunsEveryIndexOnce) {
  for (int threads : {1, 2, 3, 8}) {
    WorkPool pool(threads);
    for (std::size_t n : {0u, 1u, 2u, 7u, 64u, 1000u}) {
      std::vector<std::atomic<int>> runs(n);
      std::atomic<bool> outside{false};
      pool.forEachPiece(n, [&](std::size_t begin, std::size_t end) {
        if (begin >= end || end > n) outside = true;
        for (std::size_t i = begin; i < end && i < n; ++i) ++runs[i];
      });
      EXPECT_FALSE(outside) << threads << " threads, n " << n;
      for (std::size_t i = 0; i < n; ++i)
        ASSERT_EQ(runs[i].load(), 1) << threads << " threads, n " << n << ", index " << i;
    }
  }
}

// A piece may run a job of its own on the same pool (a round of chaining
// whose pairs are chained in pieces); every inner index runs once.
TEST(WorkPool, RunsJobsStartedInsidePieces) {
  WorkPool pool(4);
  constexpr std::size_t kOuter = 16, kInner = 33;
  std::vector<std::atomic<int>> runs(kOuter * kInner);
  pool.forEachPiece(kOuter, [&](std::size_t begin, std::size_t end) {
    for (std::size_t outer = begin; outer < end; ++outer) {
      pool.forEachPiece(kInner, [&](std::size_t first, std::size_t last) {
        for (std::size_t inner = first; inner < last; ++inner) ++runs[outer * kInner + inner];
      });
    }
  });
  for (std::size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i].load(), 1) << i;
}

// Callers on several threads share one pool, each waiting for its own jobs:
// flat ones, ones with jobs inside their pieces, and tasks.
TEST(WorkPool, ServesSeveralCallersAtOnce) {
  WorkPool pool(4);
  std::atomic<int> wrong{0};
  std::vector<std::thread> callers;
  for (int c = 0; c < 6; ++c) {
    callers.emplace_back([&, c] {
      for (int round = 0; round < 200; ++round) {
        const std::size_t n = 1 + static_cast<std::size_t>((c * 7 + round) % 40);
        std::vector<int> runs(n, 0);
        if (round % 3 == 0) {
          pool.forEachPiece(n, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) ++runs[i];
          });
        } else if (round % 3 == 1) {
          pool.forEachPiece(n, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
              std::atomic<int> inner{0};
              pool.forEachPiece(3,
                                [&](std::size_t first, std::size_t last) { inner += static_cast<int>(last - first); });
              runs[i] += inner.load() == 3 ? 1 : 100;
            }
          });
        } else {
          PoolTasks tasks(pool);
          for (int& run : runs) tasks.start([&run] { ++run; });
          tasks.wait();
        }
        for (int r : runs) wrong += r != 1;
      }
    });
  }
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(wrong.load(), 0);
}

// An exception thrown in a piece reaches the caller once every piece that
// started has ended; the pool goes on serving afterwards.
TEST(WorkPool, PassesAPieceExceptionToTheCaller) {
  for (int threads : {1, 4}) {
    WorkPool pool(threads);
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    EXPECT_THROW(pool.forEachPiece(64,
                                   [&](std::size_t begin, std::size_t) {
                                     ++running;
                                     if (begin == 5) {
                                       --running;
                                       throw std::runtime_error("piece 5");
                                     }
                                     std::this_thread::yield();
                                     --running;
                                   }),
                 std::runtime_error);
    if (running.load() != 0) overlapped = true;
    EXPECT_FALSE(overlapped) << threads << " threads: a piece still ran when the exception arrived";
    std::atomic<int> after{0};
    pool.forEachPiece(10, [&](std::size_t begin, std::size_t end) { after += static_cast<int>(end - begin); });
    EXPECT_EQ(after.load(), 10) << threads << " threads";
  }
}

// Tasks run while the caller goes on; wait() returns once each has run, and
// passes on the exception of one (the others may then be dropped).
TEST(PoolTasks, RunsEveryTaskBeforeWaitReturns) {
  for (int threads : {1, 2, 8}) {
    WorkPool pool(threads);
    std::vector<std::atomic<int>> runs(50);
    {
      PoolTasks tasks(pool);
      for (std::atomic<int>& run : runs) tasks.start([&run] { ++run; });
      tasks.wait();
      for (std::size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i].load(), 1) << threads << " threads, task " << i;
      tasks.start([&runs] { ++runs[0]; });
    }  // the destructor waits for the task started after wait()
    EXPECT_EQ(runs[0].load(), 2) << threads << " threads";

    PoolTasks failing(pool);
    for (int i = 0; i < 8; ++i) {
      failing.start([i] {
        if (i == 3) throw std::runtime_error("task 3");
      });
    }
    EXPECT_THROW(failing.wait(), std::runtime_error) << threads << " threads";
    failing.wait();  // the failure was passed on once
  }
}

// The pool's threads start with its first job, not when it is made.
TEST(WorkPool, StartsOnFirstUse) {
  WorkPool pool(4);
  EXPECT_FALSE(pool.isStarted());
  pool.forEachPiece(8, [](std::size_t, std::size_t) {});
  EXPECT_TRUE(pool.isStarted());
  EXPECT_GE(WorkPool::process().threadCount(), 1);
}

}  // namespace
}  // namespace vornik
