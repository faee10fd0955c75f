#include "format/encoded_map.h"

namespace vornik {

HeldMap HeldMap::deepCopy() const { return HeldMap{map.deepCopy(), encoded}; }

std::size_t HeldMap::memoryBytes() const noexcept {
  std::size_t bytes = map.memoryBytes();
  if (encoded) {
    // A mappings text written by appending may have up to twice its size allocated.
    bytes += 2 * encoded->mappings.memoryBytes() + sizeof(Text) * (encoded->names.capacity() +
                                                               encoded->sources.capacity() +
                                                               encoded->sourcesContent.capacity());
  }
  return bytes;
}

}  // namespace vornik
