#pragma once
// Segment: one mapping that starts at a column of a generated line.

#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "base/reused_blocks.h"

namespace vornik {

// Marks an absent source (no original position) or an absent name. A table can
// never hold 2^32 entries in memory, so the value is never a real index.
inline constexpr std::uint32_t kNoIndex = std::numeric_limits<std::uint32_t>::max();

// A segment is in one of three states: generated column only; with an original
// position; with an original position and a name. Kept as a 20-byte value with
// no allocation of its own.
struct Segment {
  std::uint32_t generatedColumn = 0;  // 0-based column in the generated line
  std::uint32_t source = kNoIndex;    // index into `sources`; kNoIndex: no original position
  std::uint32_t originalLine = 0;     // 0-based line in the original source
  std::uint32_t originalColumn = 0;   // 0-based column in the original source
  std::uint32_t name = kNoIndex;      // index into `names`; kNoIndex: no name

  bool hasOriginal() const noexcept { return source != kNoIndex; }
  bool hasName() const noexcept { return name != kNoIndex; }

  // Drops the original position (and with it the name).
  void clearOriginal() noexcept {
    source = kNoIndex;
    originalLine = 0;
    originalColumn = 0;
    name = kNoIndex;
  }

  static Segment columnOnly(std::uint32_t column) noexcept { return Segment{column}; }
  static Segment mapped(std::uint32_t column, std::uint32_t source, std::uint32_t line, std::uint32_t originalColumn,
                        std::uint32_t name = kNoIndex) noexcept {
    return Segment{column, source, line, originalColumn, name};
  }

  friend bool operator==(const Segment&, const Segment&) = default;
};

static_assert(sizeof(Segment) == 20);

// The allocator of the segment store. A resize leaves the new segments
// unwritten: the decoder that resizes writes each of them once right after,
// often on several threads, so a store of megabytes is not zeroed first on
// one thread. (Segment is an aggregate of integers, so its storage holds
// segments as soon as it is allocated.) Every other construction is the
// usual one. A large store's memory is kept for the next when freed
// (reused_blocks.h), which then writes to pages already mapped.
template <class T>
struct UnwrittenOnResize : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UnwrittenOnResize<U>;
  };
  UnwrittenOnResize() = default;
  template <class U>
  UnwrittenOnResize(const UnwrittenOnResize<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > std::allocator_traits<std::allocator<T>>::max_size(*this)) throw std::bad_array_new_length();
    return static_cast<T*>(reused_blocks::take(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { reused_blocks::give(p, n * sizeof(T)); }

  template <class U>
  void construct(U* /*p*/) noexcept {}
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// Every segment of a map, each line's run contiguous.
using SegmentStore = std::vector<Segment, UnwrittenOnResize<Segment>>;

}  // namespace vornik
