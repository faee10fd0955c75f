#pragma once
// StopFlag: how one thread asks work running on others to stop. The work
// looks at it between its pieces, so it stops at the next one.

#include <atomic>

namespace vornik {

class StopFlag {
 public:
  // From any thread; stays set.
  void stop() noexcept { stopped_.store(true, std::memory_order_relaxed); }
  bool stopped() const noexcept { return stopped_.load(std::memory_order_relaxed); }

 private:
  std::atomic<bool> stopped_{false};
};

}  // namespace vornik
