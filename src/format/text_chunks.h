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
  static constexpr std::size_t kChunkBytes = 16 * 1024;

  // Room for writing up to `bytes` bytes (a new chunk when the current one has
  // less left); valid until the next call.
  char* reserve(std::size_t bytes);
  // The Text of the first `length` bytes written at the last reserve.
  Text commit(std::size_t length);

 private:
  std::shared_ptr<char[]> chunk_;
  std::size_t used_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace vornik
