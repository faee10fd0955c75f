#include "base/reused_blocks.h"

#include <new>

#include "base/size_limits.h"

#if defined(__wasi__)

// WebAssembly's memory is written once and never given back, so freed
// blocks are malloc's to hand out again: nothing is kept here.
namespace vornik::reused_blocks {
void* take(std::size_t bytes) { return ::operator new(bytes); }
void give(void* block, std::size_t /*bytes*/) noexcept { ::operator delete(block); }
void release() noexcept {}
std::size_t keptBytes() noexcept { return 0; }
bool growsBlocks() noexcept { return false; }
}  // namespace vornik::reused_blocks

#else

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>

// On Linux a large block is mapped from the system and unmapped when it goes,
// so that its pages leave the process then, and a kept block too small for a
// request grows in place of a new one, keeping the pages it has. From malloc,
// a block freed on one of the pool's threads stayed resident in that thread's
// arena, where the calling thread's next large buffer could not use it
// (docs/benchmarks.md). Under AddressSanitizer blocks come from operator new,
// which it checks, and do not grow.
#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
#define VORNIK_MAPPED_BLOCKS 1
#include <sys/mman.h>
#include <unistd.h>
#endif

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

#if defined(VORNIK_MAPPED_BLOCKS)
std::size_t mappedBytes(std::size_t bytes) noexcept {
  static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return (sizeof(Header) + bytes + page - 1) / page * page;
}

Header* newBlock(std::size_t bytes) {
  if (bytes > SIZE_MAX / 2) throw std::bad_alloc();
  void* p = mmap(nullptr, mappedBytes(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  auto* header = static_cast<Header*>(p);
  header->bytes = bytes;
  return header;
}

// `header`'s block made `bytes` long, its pages kept (the mapping may move);
// null, the block untouched, when the system refuses.
Header* grownBlock(Header* header, std::size_t bytes) noexcept {
  if (bytes > SIZE_MAX / 2) return nullptr;
  void* p = mremap(header, mappedBytes(header->bytes), mappedBytes(bytes), MREMAP_MAYMOVE);
  if (p == MAP_FAILED) return nullptr;
  auto* grown = static_cast<Header*>(p);
  grown->bytes = bytes;
  return grown;
}

void freeBlock(Header* header) noexcept {
  if (header != nullptr) munmap(header, mappedBytes(header->bytes));
}
#else
Header* newBlock(std::size_t bytes) {
  if (bytes > SIZE_MAX - sizeof(Header)) throw std::bad_alloc();
  auto* header = static_cast<Header*>(::operator new(sizeof(Header) + bytes));
  header->bytes = bytes;
  return header;
}

Header* grownBlock(Header* /*header*/, std::size_t /*bytes*/) noexcept { return nullptr; }

void freeBlock(Header* header) noexcept { ::operator delete(header); }
#endif

// Takes out of `k` the kept block for a request of `bytes`: the smallest one
// that holds it, else the largest one (to be grown); null when none is kept.
Header* pick(Kept& k, std::size_t bytes) noexcept {
  Header** fits = nullptr;
  Header** largest = nullptr;
  for (Header*& slot : k.blocks) {
    if (slot == nullptr) continue;
    if (slot->bytes >= bytes && (fits == nullptr || slot->bytes < (*fits)->bytes)) fits = &slot;
    if (largest == nullptr || slot->bytes > (*largest)->bytes) largest = &slot;
  }
  Header** chosen = fits != nullptr ? fits : largest;
  if (chosen == nullptr) return nullptr;
  Header* header = *chosen;
  *chosen = nullptr;
  k.bytes -= header->bytes;
  return header;
}

}  // namespace

void* take(std::size_t bytes) {
  if (bytes < kReusedBlockMinBytes) return ::operator new(bytes);
  Header* header = nullptr;
  {
    Kept& k = kept();
    std::lock_guard lock(k.mutex);
    header = pick(k, bytes);
  }
  if (header != nullptr && header->bytes < bytes) {
    if (Header* grown = grownBlock(header, bytes)) {
      header = grown;
    } else {
      freeBlock(header);
      header = nullptr;
    }
  }
  if (header == nullptr) header = newBlock(bytes);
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
  freeBlock(header);
}

void release() noexcept {
  std::array<Header*, kReusedBlocksMaxCount> blocks{};
  {
    Kept& k = kept();
    std::lock_guard lock(k.mutex);
    std::swap(blocks, k.blocks);
    k.bytes = 0;
  }
  for (Header* header : blocks) freeBlock(header);
}

std::size_t keptBytes() noexcept {
  Kept& k = kept();
  std::lock_guard lock(k.mutex);
  return k.bytes;
}

bool growsBlocks() noexcept {
#if defined(VORNIK_MAPPED_BLOCKS)
  return true;
#else
  return false;
#endif
}

}  // namespace vornik::reused_blocks

#endif

namespace vornik::reused_blocks {

std::shared_ptr<char[]> sharedBuffer(std::size_t bytes) {
  if (bytes < kReusedBlockMinBytes) return std::make_shared_for_overwrite<char[]>(bytes);
  return std::shared_ptr<char[]>(static_cast<char*>(take(bytes)), [bytes](char* p) noexcept { give(p, bytes); });
}

}  // namespace vornik::reused_blocks
