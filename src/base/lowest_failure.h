#pragma once
// LowestFailure: of items of work that run on several threads at once, the
// failure of the lowest index, so that the error reported does not depend on
// which thread got there first.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

namespace vornik {

template <class Error>
class LowestFailure {
 public:
  // Records that item `index` failed with `error`; kept unless a lower item
  // has failed too.
  void record(std::size_t index, Error error) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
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
    std::lock_guard<std::mutex> lock(mutex_);
    return std::move(error_);
  }

 private:
  std::atomic<std::size_t> lowest_{SIZE_MAX};  // errorIndex_, for lock-free skipping
  std::mutex mutex_;
  std::size_t errorIndex_ = SIZE_MAX;
  std::optional<Error> error_;
};

}  // namespace vornik
