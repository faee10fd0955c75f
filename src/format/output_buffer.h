#pragma once
// OutputBuffer: an uninitialised array for an output that is written once,
// such as a document, possibly in pieces on several threads. Nothing zeroes
// it first, so each page of a large one is first touched by the thread that
// writes it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string_view>

#include "base/reused_blocks.h"
#include "base/size_limits.h"

namespace vornik {

// Frees an OutputBuffer's array: a large one goes back to reused_blocks,
// which keeps it, so that a document or a string's units reuse the pages a
// freed store left and leave theirs to the next; a small one (bytes 0) is
// malloc's.
struct FreeBytes {
  std::size_t bytes = 0;
  void operator()(void* p) const noexcept {
    if (bytes == 0) {
      std::free(p);
    } else {
      reused_blocks::give(p, bytes);
    }
  }
};

template <class T>
struct OutputBuffer {
  std::unique_ptr<T[], FreeBytes> data;
  std::size_t size = 0;

  // `count` elements, not initialised.
  static OutputBuffer make(std::size_t count) {
    if (count > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    const std::size_t bytes = count == 0 ? 1 : count * sizeof(T);
    if (bytes < kReusedBlockMinBytes) {
      void* p = std::malloc(bytes);
      if (p == nullptr) throw std::bad_alloc();
      return OutputBuffer{std::unique_ptr<T[], FreeBytes>(static_cast<T*>(p)), count};
    }
    void* p = reused_blocks::take(bytes);
    return OutputBuffer{std::unique_ptr<T[], FreeBytes>(static_cast<T*>(p), FreeBytes{bytes}), count};
  }

  std::basic_string_view<T> view() const noexcept { return {data.get(), size}; }
};

}  // namespace vornik
