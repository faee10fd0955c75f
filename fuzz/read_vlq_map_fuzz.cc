// Reads arbitrary bytes as an input map text. Whatever the bytes, reading
// must end in a record or a ReadError with a position inside the text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "format/vlq_map.h"

using namespace vornik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const InputText text = InputText::copyOf(std::string_view(reinterpret_cast<const char*>(data), size));
  auto result = readVlqMap(text);
  if (!result) {
    const ReadError& error = result.error();
    if (error.message.empty() || error.line == 0 || error.column == 0) std::abort();
    if (error.line > size + 1 || error.column > size + 1) std::abort();
    return 0;
  }
  const VlqMap& map = result.value();
  if (map.mappings.size() > size) std::abort();
  return 0;
}
