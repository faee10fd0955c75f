#include "format/input_text.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "base/reused_blocks.h"

namespace vornik {

// Only the padding is zeroed: the text itself is written by the caller. A
// large buffer, once freed, serves the next large one (reused_blocks).
InputText::InputText(std::size_t size) : size_(size) {
  if (size > SIZE_MAX - kPadding) throw std::bad_alloc();
  bytes_ = reused_blocks::sharedBuffer(size + kPadding);
  std::memset(bytes_.get() + size, 0, kPadding);
}

InputText InputText::copyOf(std::string_view bytes) {
  InputText text(bytes.size());
  if (!bytes.empty()) std::memcpy(text.data(), bytes.data(), bytes.size());
  return text;
}

Text InputText::share(std::string_view bytes) const noexcept {
  return Text::sharing(std::shared_ptr<const void>(bytes_), bytes);
}

void InputText::shrink(std::size_t size) noexcept {
  if (size >= size_) return;
  // Only the padding after the new end is read; the bytes past it stay as
  // they are (untouched pages of a large buffer stay unmapped).
  std::memset(bytes_.get() + size, 0, kPadding);
  size_ = size;
}

}  // namespace vornik
