#include "model/text_table.h"

#include <algorithm>
#include <bit>

#include "model/segment.h"

namespace vornik {
namespace {

// FNV-1a over 8 bytes at a time, folded to 32 bits; texts here are short
// paths and identifiers, so a simple hash beats a strong one.
std::uint32_t hashText(std::string_view text) noexcept {
  std::uint64_t h = 0xcbf29ce484222325ull ^ text.size();
  const char* p = text.data();
  std::size_t n = text.size();
  while (n >= 8) {
    std::uint64_t word;
    __builtin_memcpy(&word, p, 8);
    h = (h ^ word) * 0x100000001b3ull;
    h ^= h >> 29;
    p += 8;
    n -= 8;
  }
  // The last 0 to 7 bytes in up to three loads, without a call to memcpy.
  std::uint64_t tail = 0;
  if (n >= 4) {
    std::uint32_t low, high;
    __builtin_memcpy(&low, p, 4);
    __builtin_memcpy(&high, p + n - 4, 4);
    // The two loads overlap: with n = 5, high holds bytes 1 to 4 and moves up 8 bits, so on a
    // little-endian target the shared bytes coincide.
    tail = low | (std::uint64_t{high} << ((n - 4) * 8));
  } else if (n > 0) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(p);
    // For n = 1 all three terms are the same byte; for n = 2 the last two are.
    tail = bytes[0] | (std::uint64_t{bytes[n / 2]} << ((n / 2) * 8)) | (std::uint64_t{bytes[n - 1]} << ((n - 1) * 8));
  }
  h = (h ^ tail) * 0x100000001b3ull;
  h ^= h >> 32;
  h *= 0x9e3779b97f4a7c15ull;
  return static_cast<std::uint32_t>(h >> 32);
}

}  // namespace

std::size_t TextTable::probe(std::string_view text, std::uint32_t hash) const noexcept {
  const std::size_t mask = slots_.size() - 1;
  // Ends only at a match or an empty slot, so callers must ensure that slots exist and one is
  // free.
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.entryPlusOne == 0) return i;
    if (slot.hash == hash && entries_[slot.entryPlusOne - 1].view() == text) return i;
  }
}

std::size_t TextTable::memoryBytes() const noexcept {
  std::size_t bytes = entries_.capacity() * sizeof(Text) + hashes_.capacity() * sizeof(std::uint32_t) +
                      slots_.capacity() * sizeof(Slot);
  for (const Text& entry : entries_) bytes += entry.memoryBytes();
  return bytes;
}

void TextTable::reserve(std::size_t count) {
  if (count == 0) return;
  if (slots_.empty() && count <= kScannedEntries) {
    // A table that is scanned takes room for all it can hold at once.
    entries_.reserve(kScannedEntries);
    hashes_.reserve(kScannedEntries);
    return;
  }
  // Room grows at least twofold, so that a table filled by many small
  // reservations (the sections of an index map, one after another) moves its
  // entries O(log n) times, not once per reservation.
  if (count > entries_.capacity()) {
    const std::size_t room = std::max(count, 2 * entries_.capacity());
    entries_.reserve(room);
    hashes_.reserve(room);
  }
  if (slots_.size() >= 2 * count) return;
  const std::size_t wanted = std::bit_ceil(2 * count + 2);
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(wanted, Slot{});
  const auto place = [this](const Slot& slot) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = slot.hash & mask;
    while (slots_[i].entryPlusOne != 0) i = (i + 1) & mask;
    slots_[i] = slot;
  };
  if (old.empty()) {
    // The entries of a table that was scanned until now.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (!entries_[i].isNull()) place(Slot{static_cast<std::uint32_t>(i + 1), hashes_[i]});
    }
    return;
  }
  for (const Slot& slot : old) {
    if (slot.entryPlusOne != 0) place(slot);
  }
}

void TextTable::grow() { reserve(slots_.size()); }

std::uint32_t TextTable::scan(std::string_view text, std::uint32_t hash) const noexcept {
  for (std::size_t i = 0; i < hashes_.size(); ++i) {
    if (hashes_[i] == hash && entries_[i].view() == text && !entries_[i].isNull()) return static_cast<std::uint32_t>(i);
  }
  return kNoIndex;
}

std::uint32_t TextTable::intern(const Text& text) { return internHashed(text, hashText(text.view())); }

std::uint32_t TextTable::internEntryOf(const TextTable& other, std::size_t i) {
  return internHashed(other.entries_[i], other.hashes_[i]);
}

std::vector<std::uint32_t> TextTable::internAll(const TextTable& other) {
  std::vector<std::uint32_t> indices(other.size());
  // Sized as if no entry were shared, so the slots are not rebuilt midway.
  reserve(size() + other.size());
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = internEntryOf(other, i);
  return indices;
}

std::uint32_t TextTable::internHashed(const Text& text, std::uint32_t hash) {
  // Kept out of the index: no search may find it.
  if (text.isNull()) {
    if (slots_.empty() && entries_.size() < kScannedEntries) reserve(entries_.size() + 1);
    return append(text, hash);
  }
  if (slots_.empty()) {
    if (const std::uint32_t found = scan(text.view(), hash); found != kNoIndex) return found;
    if (entries_.size() < kScannedEntries) {
      reserve(entries_.size() + 1);
      return append(text, hash);
    }
    // One entry more than a scan covers: the table gets its index.
    reserve(2 * kScannedEntries);
  } else if (2 * (entries_.size() + 1) > slots_.size()) {
    grow();
  }
  const std::size_t at = probe(text.view(), hash);
  if (slots_[at].entryPlusOne != 0) return slots_[at].entryPlusOne - 1;
  const std::uint32_t index = append(text, hash);
  slots_[at] = Slot{index + 1, hash};
  return index;
}

std::uint32_t TextTable::append(const Text& text, std::uint32_t hash) {
  const auto index = static_cast<std::uint32_t>(entries_.size());
  entries_.push_back(text);
  hashes_.push_back(hash);
  return index;
}

std::uint32_t TextTable::find(std::string_view text) const {
  if (slots_.empty()) return scan(text, hashText(text));
  const Slot& slot = slots_[probe(text, hashText(text))];
  return slot.entryPlusOne == 0 ? kNoIndex : slot.entryPlusOne - 1;
}

}  // namespace vornik
