#pragma once
// Ways to run the pieces of data-parallel work in tests, for code that takes a
// ForEachPiece: its result must not depend on the order or the threads.

#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

namespace vornik::testing_support {

// Runs the pieces one at a time, last first.
inline void lastFirst(std::size_t n, const std::function<void(std::size_t, std::size_t)>& body) {
  for (std::size_t k = n; k-- > 0;) body(k, k + 1);
}

// Runs every piece on a thread of its own.
inline void eachOnAThread(std::size_t n, const std::function<void(std::size_t, std::size_t)>& body) {
  std::vector<std::thread> threads;
  for (std::size_t k = 0; k < n; ++k) threads.emplace_back([&, k] { body(k, k + 1); });
  for (std::thread& thread : threads) thread.join();
}

}  // namespace vornik::testing_support
