#pragma once
// JsonFault: why reading a JSON text stopped, and the byte offset where.

#include <cstddef>
#include <string>

namespace vornik {

struct JsonFault {
  std::string message;
  std::size_t offset = 0;  // 0-based byte offset into the text; its size for the end of input
};

}  // namespace vornik
