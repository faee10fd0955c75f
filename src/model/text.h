#pragma once
// Text: an immutable UTF-8 byte string that is cheap to copy.
//
// A Text either owns a private copy of its bytes or shares a larger immutable
// buffer (for example the buffer a JSON reader unescaped its strings into).
// Copies share the bytes; nothing can change them, so sharing is never visible.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "base/size_limits.h"

namespace vornik {

class Text {
 public:
  Text() noexcept = default;

  // A Text with its own copy of `bytes`.
  static Text copyOf(std::string_view bytes);
  // A Text that takes over `bytes` without copying them.
  static Text adopt(std::string&& bytes);
  // A Text for `bytes` inside a buffer that `owner` keeps alive.
  static Text sharing(std::shared_ptr<const void> owner, std::string_view bytes) noexcept;
  // The text of a JSON null where a table holds a string or null (a source
  // whose name is not known, a content not given): empty, and told apart
  // from an empty string by isNull(). Copies keep the mark; a text made from
  // its bytes does not.
  static Text null() noexcept;

  std::string_view view() const noexcept { return bytes_; }
  const char* data() const noexcept { return bytes_.data(); }
  std::size_t size() const noexcept { return bytes_.size(); }
  bool empty() const noexcept { return bytes_.empty(); }
  bool isNull() const noexcept { return bytes_.data() == &kNullMark; }

  // The memory this text accounts for: its bytes and what their allocation
  // costs (the buffer's header, the owner's control block). A text that
  // shares a larger buffer counts only its own bytes of it: those buffers are
  // inputs read in place (at most 64 KB) and 16 KB chunks of short texts.
  std::size_t memoryBytes() const noexcept { return bytes_.empty() ? 0 : bytes_.size() + kTextAllocationBytes; }

  friend bool operator==(const Text& a, const Text& b) noexcept { return a.bytes_ == b.bytes_; }
  friend bool operator==(const Text& a, std::string_view b) noexcept { return a.bytes_ == b; }

 private:
  // What a null text's view points at, and nothing else's.
  static const char kNullMark;

  std::shared_ptr<const void> owner_;
  std::string_view bytes_;
};

}  // namespace vornik
