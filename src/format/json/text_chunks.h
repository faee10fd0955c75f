#pragma once
// TextChunks: short texts written straight into shared chunks of memory, so
// that each costs no allocation of its own. A Text made here shares the chunk
// that holds it, so it keeps at most one chunk of other short texts alive.

#include <cstddef>
#include <memory>

#include "model/text.h"

namespace vornik {

class TextChunks {
 public:
  // `neededAtMost`: the most bytes that all reserves together can ask for
  // (for a JSON text: its size plus the unescaper's padding). A chunk is never
  // larger than that, so a small text does not keep a whole chunk alive.
  explicit TextChunks(std::size_t neededAtMost) noexcept : neededAtMost_(neededAtMost) {}

  // Room for writing up to `bytes` bytes (a new chunk when the current one has
  // less left); valid until the next call.
  char* reserve(std::size_t bytes);
  // The Text of the first `length` bytes written at the last reserve.
  Text commit(std::size_t length);
  // Size of the chunk written into now (0 before the first reserve).
  std::size_t chunkBytes() const noexcept { return capacity_; }

 private:
  std::shared_ptr<char[]> chunk_;
  std::size_t used_ = 0;
  std::size_t capacity_ = 0;
  std::size_t neededAtMost_;
};

}  // namespace vornik
