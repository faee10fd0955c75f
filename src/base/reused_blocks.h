#pragma once
// Large blocks of memory that are kept when freed and handed out again, so
// that the pages of a large store are written to once per process rather than
// once per map (see kReusedBlockMinBytes). Thread-safe.

#include <cstddef>
#include <memory>

namespace vornik::reused_blocks {

// A block of at least `bytes`, aligned for any type: the smallest kept one
// that holds it, else the largest kept one grown to `bytes` where blocks can
// grow (growsBlocks()), else a new one. Throws std::bad_alloc when there is no
// memory.
void* take(std::size_t bytes);
// Gives back a block that take(bytes) gave, with the same `bytes`; it is kept
// while the cap allows, else freed.
void give(void* block, std::size_t bytes) noexcept;
// Frees every kept block.
void release() noexcept;
// The bytes kept now, for tests and the memory report.
std::size_t keptBytes() noexcept;
// Whether a kept block too small for a request grows to serve it, keeping its
// pages (blocks mapped from the system: Linux, not under AddressSanitizer).
bool growsBlocks() noexcept;

// A buffer of `bytes` (not initialised) owned by the shared pointers to it: a
// large one comes from take() and goes back through give(), so that once
// freed it serves the next large buffer instead of staying in the arena of
// the thread that freed it; a small one is malloc's.
std::shared_ptr<char[]> sharedBuffer(std::size_t bytes);

}  // namespace vornik::reused_blocks
