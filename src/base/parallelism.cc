/*
 * Turns the size of a job into a choice between the calling thread and the pool, running none of
 * the work itself. A null pool_ stands for the calling thread alone, so forMerge() switches a
 * whole merge over by clearing it in a copy. Most questions then go through pieces(), which
 * compares the size with a threshold of the policy.
 */
#include "base/parallelism.h"

namespace vornik {

// The pool is kept by pointer and not owned, so it must outlive this object and the copies
// forMerge() makes.
Parallelism::Parallelism(WorkPool& pool, const ParallelPolicy& policy) noexcept
    : pool_(pool.threadCount() > 1 ? &pool : nullptr), policy_(policy) {}

const Parallelism& Parallelism::process() {
  static const Parallelism parallelism(WorkPool::process());
  return parallelism;
}

Parallelism Parallelism::forMerge(std::size_t texts, std::size_t bytes) const {
  Parallelism used = *this;
  if (texts < 2 || bytes < policy_.mergeBytes) used.pool_ = nullptr;  // the policy stays
  return used;
}

ForEachPiece Parallelism::perItem(std::size_t items) const {
  if (!perItemOnPool(items)) return onCallingThread;
  return pool_->pieces();
}

WorkPool* Parallelism::earlyReads(std::size_t texts, std::size_t bytes) const {
  return texts >= 2 && bytes >= policy_.earlyReadBytes ? pool_ : nullptr;
}

Pieces Parallelism::pieces(std::size_t atLeast, std::size_t threshold, std::size_t perThread) const {
  if (!parallel() || atLeast < threshold) return Pieces{};
  return Pieces{pool_->pieces(), perThread * static_cast<std::size_t>(pool_->threadCount())};
}

Pieces Parallelism::decoding(std::size_t bytes, std::size_t allBytes) const {
  if (parallel() && allBytes > bytes) {
    // threads * bytes / allBytes < 1.5, in integers (allBytes fits in memory).
    const auto threads = static_cast<std::size_t>(pool_->threadCount());
    // With 8 threads and 4 MiB in all, a text under 768 KiB takes one pass; one of exactly 768 KiB
    // goes on and gets 16 pieces.
    if (2 * threads * bytes < 3 * allBytes) return Pieces{};
  }
  return pieces(bytes, policy_.decodeBytes, policy_.decodePiecesPerThread);
}

Pieces Parallelism::chainStep(std::size_t segments) const {
  return pieces(segments, policy_.chainSegments, policy_.chainPiecesPerThread);
}

bool Parallelism::chainsInRounds(std::size_t maps) const {
  return maps >= (parallel() ? policy_.roundsMaps : policy_.roundsAloneMaps);
}

Pieces Parallelism::encoding(std::size_t segments) const {
  // encodePieces is a total, not a count per thread, so pieces() does not fit here.
  if (!parallel() || segments < policy_.encodeSegments) return Pieces{};
  return Pieces{pool_->pieces(), policy_.encodePieces};
}

Pieces Parallelism::document(std::size_t contentBytes) const {
  return pieces(contentBytes, policy_.documentContentBytes, 1);
}

Pieces Parallelism::utf16(std::size_t bytes) const {
  return pieces(bytes, policy_.utf16Bytes, policy_.utf16PiecesPerThread);
}

Pieces Parallelism::dataUrl(std::size_t bytes) const {
  return pieces(bytes, policy_.dataUrlBytes, policy_.dataUrlPiecesPerThread);
}

}  // namespace vornik
