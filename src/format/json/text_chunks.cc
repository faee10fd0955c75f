/*
 * Hands out room at the end of the current chunk; reserve leaves used_ as it is until commit
 * claims the bytes written.
 */
#include "format/json/text_chunks.h"

#include <algorithm>
#include <string_view>

#include "base/size_limits.h"

namespace vornik {

char* TextChunks::reserve(std::size_t bytes) {
  if (capacity_ - used_ < bytes) {
    capacity_ = std::max(std::min(kTextChunkBytes, neededAtMost_), bytes);
    // Texts committed earlier hold their own share of the old chunk.
    chunk_ = std::make_shared_for_overwrite<char[]>(capacity_);
    used_ = 0;
  }
  return chunk_.get() + used_;
}

Text TextChunks::commit(std::size_t length) {
  if (length == 0) return Text();
  const std::string_view bytes(chunk_.get() + used_, length);
  used_ += length;
  return Text::sharing(std::shared_ptr<const void>(chunk_), bytes);
}

}  // namespace vornik
