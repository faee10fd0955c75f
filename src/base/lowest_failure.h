#pragma once
// LowestFailure: of items of work that run on several threads at once, the
// failure of the lowest index, so that the error reported does not depend on
// which thread got there first.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace vornik {

// Held only while a failure is recorded or taken, which is rare and short: a
// flag spun on, which needs no threads library (WebAssembly has none).
class FailureLock {
 public:
  explicit FailureLock(std::atomic_flag& flag) noexcept : flag_(flag) {
    while (flag_.test_and_set(std::memory_order_acquire)) {
    }
  }
  ~FailureLock() { flag_.clear(std::memory_order_release); }
  FailureLock(const FailureLock&) = delete;
  FailureLock& operator=(const FailureLock&) = delete;

 private:
  std::atomic_flag& flag_;
};

template <class Error>
class LowestFailure {
 public:
  // Records that item `index` failed with `error`; kept unless a lower item
  // has failed too.
  void record(std::size_t index, Error error) {
    {
      FailureLock lock(locked_);
      if (index >= errorIndex_) return;
      errorIndex_ = index;
      error_ = std::move(error);
    }
    std::size_t seen = lowest_.load(std::memory_order_relaxed);
    while (index < seen && !lowest_.compare_exchange_weak(seen, index, std::memory_order_relaxed)) {
    }
  }

  // True when an item below `index` has failed: item `index` cannot change
  // the error, so it need not run. Items below a failure still run.
  bool skips(std::size_t index) const noexcept { return index > lowest_.load(std::memory_order_relaxed); }

  // The failure of the lowest index, once every item has run; empty when none
  // failed.
  std::optional<Error> take() && {
    FailureLock lock(locked_);
    return std::move(error_);
  }

 private:
  std::atomic<std::size_t> lowest_{SIZE_MAX};  // errorIndex_, for lock-free skipping
  std::atomic_flag locked_ = ATOMIC_FLAG_INIT;
  std::size_t errorIndex_ = SIZE_MAX;
  std::optional<Error> error_;
};

}  // namespace vornik
