#pragma once
// InputText: the bytes of one input JSON text, followed by zeroed padding so
// that the JSON reader can scan past the end without a copy of its own.

#include <cstddef>
#include <memory>
#include <string_view>

#include "model/text.h"

namespace vornik {

class InputText {
 public:
  // Bytes the reader may read past the end of the text.
  static constexpr std::size_t kPadding = 64;

  InputText() = default;
  // A buffer for `size` bytes, to be filled through data(), plus zeroed padding.
  explicit InputText(std::size_t size);
  // A padded copy of `bytes`.
  static InputText copyOf(std::string_view bytes);

  char* data() noexcept { return bytes_.get(); }
  const char* data() const noexcept { return bytes_.get(); }
  std::size_t size() const noexcept { return size_; }
  // Cuts the text to its first `size` bytes (for a writer that wrote fewer),
  // zeroing the padding after them.
  void shrink(std::size_t size) noexcept;
  std::string_view view() const noexcept { return {bytes_.get(), size_}; }
  // A Text of `bytes`, which lie inside this text, that keeps the text's
  // buffer alive without a copy.
  Text share(std::string_view bytes) const noexcept;

 private:
  std::shared_ptr<char[]> bytes_;
  std::size_t size_ = 0;
};

}  // namespace vornik
