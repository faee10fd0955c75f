#include "base/reused_blocks.h"

#include <new>

#if defined(__wasi__)

// WebAssembly's memory is written once and never given back, so freed
// blocks are malloc's to hand out again: nothing is kept here.
namespace vornik::reused_blocks {
void* take(std::size_t bytes) { return ::operator new(bytes); }
void give(void* block, std::size_t /*bytes*/) noexcept { ::operator delete(block); }
void release() noexcept {}
std::size_t keptBytes() noexcept { return 0; }
}  // namespace vornik::reused_blocks

#else

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>

#include "base/size_limits.h"

namespace vornik::reused_blocks {
namespace {

// A large block starts with a header that holds its allocated size, since a
// kept block may serve a smaller request, and give() is told only that.
struct alignas(std::max_align_t) Header {
  std::size_t bytes;  // usable bytes after the header
};

struct Kept {
  std::mutex mutex;
  std::array<Header*, kReusedBlocksMaxCount> blocks{};  // nullptr: free slot
  std::size_t bytes = 0;
};

Kept& kept() noexcept {
  static Kept* const instance = new Kept;  // never destroyed: give() may run during exit
  return *instance;
}

void* payload(Header* header) noexcept { return header + 1; }
Header* headerOf(void* block) noexcept { return static_cast<Header*>(block) - 1; }

}  // namespace

void* take(std::size_t bytes) {
  if (bytes < kReusedBlockMinBytes) return ::operator new(bytes);
  {
    Kept& k = kept();
    std::lock_guard lock(k.mutex);
    Header** best = nullptr;
    for (Header*& slot : k.blocks) {
      // Not more than twice the size, so that a small store does not take the
      // block a large one needs next.
      if (slot == nullptr || slot->bytes < bytes || slot->bytes / 2 > bytes) continue;
      if (best == nullptr || slot->bytes < (*best)->bytes) best = &slot;
    }
    if (best != nullptr) {
      Header* header = *best;
      *best = nullptr;
      k.bytes -= header->bytes;
      return payload(header);
    }
  }
  if (bytes > SIZE_MAX - sizeof(Header)) throw std::bad_alloc();
  auto* header = static_cast<Header*>(::operator new(sizeof(Header) + bytes));
  header->bytes = bytes;
  return payload(header);
}

void give(void* block, std::size_t bytes) noexcept {
  if (block == nullptr) return;
  if (bytes < kReusedBlockMinBytes) {
    ::operator delete(block);
    return;
  }
  Header* header = headerOf(block);
  {
    Kept& k = kept();
    std::lock_guard lock(k.mutex);
    if (k.bytes + header->bytes <= kReusedBlocksMaxBytes) {
      for (Header*& slot : k.blocks) {
        if (slot != nullptr) continue;
        slot = header;
        k.bytes += header->bytes;
        return;
      }
    }
  }
  ::operator delete(header);
}

void release() noexcept {
  std::array<Header*, kReusedBlocksMaxCount> blocks{};
  {
    Kept& k = kept();
    std::lock_guard lock(k.mutex);
    std::swap(blocks, k.blocks);
    k.bytes = 0;
  }
  for (Header* header : blocks) ::operator delete(header);
}

std::size_t keptBytes() noexcept {
  Kept& k = kept();
  std::lock_guard lock(k.mutex);
  return k.bytes;
}

}  // namespace vornik::reused_blocks

#endif
