#pragma once
// TextTable: a list of distinct texts with a hash index for de-duplication.
//
// Lookups go through a hash index instead of a scan from index 0, so adding n
// distinct texts costs O(n) instead of O(n^2): a map with 100,000 names would
// otherwise stall for seconds. The observable behaviour is that of the scan:
// the index of the first (only) equal entry, byte for byte, else an append.
// A table of a few entries has no index: a scan of their hashes finds them
// as quickly, and a small map's tables then take one allocation fewer each.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "model/text.h"

namespace vornik {

class TextTable {
 public:
  TextTable() = default;

  // Index of the entry equal to `text`, appending it when there is none. A
  // null text (Text::null) names nothing another could be equal to: it is
  // always appended, and no search finds it.
  std::uint32_t intern(const Text& text);
  // intern(other[i]), with the hash `other` already holds for it.
  std::uint32_t internEntryOf(const TextTable& other, std::size_t i);
  // intern of every entry of `other` in order; returns the index each got.
  std::vector<std::uint32_t> internAll(const TextTable& other);
  // Index of the entry equal to `text`, or kNoIndex.
  std::uint32_t find(std::string_view text) const;
  // Room for `count` entries without rehashing.
  void reserve(std::size_t count);

  std::size_t size() const noexcept { return entries_.size(); }
  bool empty() const noexcept { return entries_.empty(); }
  const Text& operator[](std::size_t i) const noexcept { return entries_[i]; }
  std::span<const Text> entries() const noexcept { return entries_; }
  // Native memory the table holds: its arrays as allocated and its texts.
  std::size_t memoryBytes() const noexcept;

  friend bool operator==(const TextTable& a, const TextTable& b) { return a.entries_ == b.entries_; }

 private:
  // Open addressing with linear probing; a slot holds entry index + 1 (0 is
  // empty) and the entry's hash, so probing rarely touches the texts.
  struct Slot {
    std::uint32_t entryPlusOne = 0;
    std::uint32_t hash = 0;
  };

  // Entries a table holds before it gets its index.
  static constexpr std::size_t kScannedEntries = 8;

  std::size_t probe(std::string_view text, std::uint32_t hash) const noexcept;
  // Index of the entry equal to `text` in a table without an index, or kNoIndex.
  std::uint32_t scan(std::string_view text, std::uint32_t hash) const noexcept;
  std::uint32_t internHashed(const Text& text, std::uint32_t hash);
  std::uint32_t append(const Text& text, std::uint32_t hash);
  void grow();

  std::vector<Text> entries_;
  std::vector<std::uint32_t> hashes_;  // hash of each entry, kept for tables merged into others
  std::vector<Slot> slots_;            // empty (a scanned table) or a power of two in size, at most half full
};

}  // namespace vornik
