#include "wasm/call_heap.h"

#include <malloc.h>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// wasi-libc's allocator, reached under these names because the link wraps
// malloc and its kin (-Wl,--wrap=malloc and so on, src/wasm/CMakeLists.txt):
// every caller, the C++ runtime included, gets the functions below.
extern "C" {
void* __real_malloc(std::size_t size);
void __real_free(void* block);
void* __real_calloc(std::size_t count, std::size_t size);
void* __real_realloc(void* block, std::size_t size);
void* __real_aligned_alloc(std::size_t alignment, std::size_t size);
void* __wrap_malloc(std::size_t size);
}

namespace {

// Sits before every block: its place in the list of the open frames' blocks.
struct Header {
  Header* prev;
  Header* next;
  std::uint32_t frame;   // serial of the frame that lists it; 0 when unlisted
  std::uint32_t offset;  // bytes from the start of the allocation to the block
};
// The block after it keeps the allocator's 16-byte alignment.
constexpr std::size_t kHeaderBytes = 16;
static_assert(sizeof(Header) == kHeaderBytes);

// Frames deeper than this list nothing of theirs.
constexpr std::size_t kMaxFrames = 64;

struct Frames {
  Header root{};                // the list starts here
  Header* tail = &root;         // the last block (or frame start) listed
  Header starts[kMaxFrames]{};  // each open frame's place in the list
  std::size_t depth = 0;        // open frames, the ones beyond kMaxFrames too
  std::uint32_t serial = 0;
  std::size_t liveBytes = 0;
};
Frames frames;

void append(Header* node) noexcept {
  node->prev = frames.tail;
  node->next = nullptr;
  frames.tail->next = node;
  frames.tail = node;
}

void unlink(Header* node) noexcept {
  node->prev->next = node->next;
  if (node->next != nullptr) {
    node->next->prev = node->prev;
  } else {
    frames.tail = node->prev;
  }
}

// The serial of the innermost frame that lists its blocks, or 0.
std::uint32_t listingFrame() noexcept {
  if (frames.depth == 0 || frames.depth > kMaxFrames) return 0;
  return frames.starts[frames.depth - 1].frame;
}

Header* headerOf(void* block) noexcept { return static_cast<Header*>(block) - 1; }

// Takes a new allocation of the allocator, `offset` bytes before the block.
void* adopt(void* start, std::size_t offset) noexcept {
  frames.liveBytes += malloc_usable_size(start);
  auto* header = reinterpret_cast<Header*>(static_cast<char*>(start) + offset - kHeaderBytes);
  header->offset = static_cast<std::uint32_t>(offset);
  header->frame = listingFrame();
  if (header->frame != 0) {
    append(header);
  } else {
    header->prev = header->next = nullptr;
  }
  return header + 1;
}

void release(Header* header) noexcept {
  if (header->frame != 0) unlink(header);
  void* start = reinterpret_cast<char*>(header) + kHeaderBytes - header->offset;
  frames.liveBytes -= malloc_usable_size(start);
  __real_free(start);
}

// Closes the innermost frame, passing each block it lists to `each`.
template <class Each>
void closeFrame(Each each) noexcept {
  if (frames.depth == 0) return;
  const std::size_t index = --frames.depth;
  if (index >= kMaxFrames) return;
  Header* start = &frames.starts[index];
  for (Header* node = start->next; node != nullptr;) {
    Header* next = node->next;
    each(node);
    node = next;
  }
  // Nothing is listed after the frame's start any more.
  frames.tail = start->prev;
  frames.tail->next = nullptr;
}

void* alignedBlock(std::size_t alignment, std::size_t size) noexcept {
  if (alignment <= kHeaderBytes) return __wrap_malloc(size);
  if (size > SIZE_MAX - alignment) return nullptr;
  void* start = __real_aligned_alloc(alignment, size + alignment);
  return start == nullptr ? nullptr : adopt(start, alignment);
}

}  // namespace

extern "C" {

void* __wrap_malloc(std::size_t size) {
  if (size > SIZE_MAX - kHeaderBytes) return nullptr;
  void* start = __real_malloc(size + kHeaderBytes);
  return start == nullptr ? nullptr : adopt(start, kHeaderBytes);
}

void __wrap_free(void* block) {
  if (block != nullptr) release(headerOf(block));
}

void* __wrap_calloc(std::size_t count, std::size_t size) {
  if (size != 0 && count > (SIZE_MAX - kHeaderBytes) / size) return nullptr;
  void* start = __real_calloc(1, count * size + kHeaderBytes);
  return start == nullptr ? nullptr : adopt(start, kHeaderBytes);
}

void* __wrap_realloc(void* block, std::size_t size) {
  if (block == nullptr) return __wrap_malloc(size);
  if (size == 0) {
    __wrap_free(block);
    return nullptr;
  }
  Header* header = headerOf(block);
  if (header->offset != kHeaderBytes) {
    // An aligned block: moved by hand.
    void* start = reinterpret_cast<char*>(header) + kHeaderBytes - header->offset;
    const std::size_t had = malloc_usable_size(start) - header->offset;
    void* moved = __wrap_malloc(size);
    if (moved == nullptr) return nullptr;
    std::memcpy(moved, block, had < size ? had : size);
    release(header);
    return moved;
  }
  if (size > SIZE_MAX - kHeaderBytes) return nullptr;
  const std::size_t before = malloc_usable_size(header);
  auto* moved = static_cast<Header*>(__real_realloc(header, size + kHeaderBytes));
  if (moved == nullptr) return nullptr;
  frames.liveBytes += malloc_usable_size(moved) - before;
  if (moved != header && moved->frame != 0) {
    // The header came along with the bytes; its neighbours still point at the old place.
    moved->prev->next = moved;
    if (moved->next != nullptr) {
      moved->next->prev = moved;
    } else {
      frames.tail = moved;
    }
  }
  return moved + 1;
}

void* __wrap_aligned_alloc(std::size_t alignment, std::size_t size) { return alignedBlock(alignment, size); }

int __wrap_posix_memalign(void** result, std::size_t alignment, std::size_t size) {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* block = alignedBlock(alignment, size);
  if (block == nullptr) return ENOMEM;
  *result = block;
  return 0;
}

// What emnapi's glue allocates and frees goes through the same functions.
__attribute__((export_name("malloc"))) void* vornik_export_malloc(std::size_t size) { return __wrap_malloc(size); }
__attribute__((export_name("free"))) void vornik_export_free(void* block) { __wrap_free(block); }

__attribute__((export_name("vornik_call_enter"))) void vornik_call_enter(void) noexcept {
  const std::size_t index = frames.depth++;
  if (index >= kMaxFrames) return;
  Header* start = &frames.starts[index];
  start->frame = ++frames.serial == 0 ? ++frames.serial : frames.serial;
  append(start);
}

__attribute__((export_name("vornik_call_leave"))) void vornik_call_leave(void) noexcept {
  closeFrame([](Header* node) {
    node->prev = node->next = nullptr;
    node->frame = 0;
  });
}

__attribute__((export_name("vornik_call_unwind"))) void vornik_call_unwind(void) noexcept {
  closeFrame([](Header* node) {
    node->frame = 0;  // released without touching the list, which goes whole
    void* start = reinterpret_cast<char*>(node) + kHeaderBytes - node->offset;
    frames.liveBytes -= malloc_usable_size(start);
    __real_free(start);
  });
}

__attribute__((export_name("vornik_heap_live_bytes"))) std::size_t vornik_heap_live_bytes(void) noexcept {
  return frames.liveBytes;
}

}  // extern "C"
