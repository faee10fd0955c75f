#pragma once
// OutputBuffer: an uninitialised array for an output that is written once,
// such as a document, possibly in pieces on several threads. Nothing zeroes
// it first, so each page of a large one is first touched by the thread that
// writes it.

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <string_view>

namespace vornik {

struct FreeBytes {
  void operator()(void* p) const noexcept { std::free(p); }
};

template <class T>
struct OutputBuffer {
  std::unique_ptr<T[], FreeBytes> data;
  std::size_t size = 0;

  // `count` elements, not initialised.
  static OutputBuffer make(std::size_t count) {
    void* p = std::malloc(count == 0 ? 1 : count * sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    return OutputBuffer{std::unique_ptr<T[], FreeBytes>(static_cast<T*>(p)), count};
  }

  std::basic_string_view<T> view() const noexcept { return {data.get(), size}; }
};

}  // namespace vornik
