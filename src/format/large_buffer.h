#pragma once
// LargeBuffer: an uninitialised array for multi-megabyte outputs that are
// written once, in pieces on several threads. Nothing zeroes it first, so
// each page is first touched by the thread that writes it.

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>

namespace vornik {

struct FreeBytes {
  void operator()(void* p) const noexcept { std::free(p); }
};

template <class T>
struct LargeBuffer {
  std::unique_ptr<T[], FreeBytes> data;
  std::size_t size = 0;

  // `count` elements, not initialised.
  static LargeBuffer make(std::size_t count) {
    void* p = std::malloc(count == 0 ? 1 : count * sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    return LargeBuffer{std::unique_ptr<T[], FreeBytes>(static_cast<T*>(p)), count};
  }
};

}  // namespace vornik
