#pragma once
// TextTable: a list of distinct texts with a hash index for de-duplication.
//
// Lookups go through a hash index instead of a scan from index 0, so adding n
// distinct texts costs O(n) instead of O(n^2): a map with 100,000 names would
// otherwise stall for seconds. The observable behaviour is that of the scan:
// the index of the first (only) equal entry, byte for byte, else an append.

#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/text.h"

namespace vornik {

class TextTable {
 public:
  TextTable() = default;

  // Index of the entry equal to `text`, appending it when there is none.
  std::uint32_t intern(const Text& text);
  // Index of the entry equal to `text`, or kNoIndex.
  std::uint32_t find(std::string_view text) const;

  std::size_t size() const noexcept { return entries_.size(); }
  bool empty() const noexcept { return entries_.empty(); }
  const Text& operator[](std::size_t i) const noexcept { return entries_[i]; }
  std::span<const Text> entries() const noexcept { return entries_; }

  friend bool operator==(const TextTable& a, const TextTable& b) { return a.entries_ == b.entries_; }

 private:
  std::vector<Text> entries_;
  // Keys view the bytes of `entries_`, which are immutable and live as long as
  // the entries; copies of the table share them, so a copied index stays valid.
  std::unordered_map<std::string_view, std::uint32_t> index_;
};

}  // namespace vornik
