#pragma once
// Parallelism: every decision about when work goes to the pool and how finely
// it is cut there. The code that does the work is the same on one thread and
// on many; it takes the ForEachPiece (and piece count) handed out here, which
// below a threshold runs everything on the calling thread.

#include <cstddef>

#include "base/for_each_piece.h"
#include "base/work_pool.h"

namespace vornik {

// The thresholds and piece counts, each with its reason; the figures that
// chose them are in docs/benchmarks.md ("Figures behind the code's decisions").
struct ParallelPolicy {
  // Merges of fewer input bytes run wholly on the calling thread: waking the
  // pool costs more than it saves.
  std::size_t mergeBytes = 512 * 1024;
  // In a merge of two or more texts, a text of this size starts being read on
  // the pool as soon as the binding has copied it, while it copies the next.
  std::size_t earlyReadBytes = 256 * 1024;
  // Mappings texts of this size or more are decoded in pieces: below it, the
  // maps of a merge, which decode at once, keep the pool busy already.
  std::size_t decodeBytes = 256 * 1024;
  // Chaining steps whose two maps hold this many segments or more sort and
  // rewrite on the pool, which pays off from this size.
  std::size_t chainSegments = 16 * 1024;
  // Chains of this many maps or more are chained in rounds of pairs, the
  // fewest for which the rounds (2) are fewer than the steps one after another (3).
  std::size_t roundsMaps = 4;
  // On the calling thread alone, chains of this many maps or more are
  // chained in rounds too: one step after another, each step merges the
  // tables of all the maps after it, which makes a long chain of maps with
  // sources of their own quadratic in its length; rounds are the quicker
  // from about this length on.
  std::size_t roundsAloneMaps = 32;
  // Maps of this many segments or more are encoded in pieces, cut inside
  // long lines too, so that a one-line minified output is shared out as well.
  std::size_t encodeSegments = 64 * 1024;
  // Documents whose source contents add up to this many bytes or more are
  // written in parts, so that copying the contents is shared out.
  std::size_t documentContentBytes = 256 * 1024;
  // Texts of this size or more are converted to UTF-16 in pieces, each piece
  // the first to touch its part of the output, whose zeroing on the calling
  // thread had cost most of the conversion.
  std::size_t utf16Bytes = 1024 * 1024;
  // Documents of this size or more are written as data URLs in pieces.
  std::size_t dataUrlBytes = 1024 * 1024;

  // Piece counts: more pieces than threads, so that a thread that is done
  // takes over the pieces of one that is held up.
  std::size_t decodePiecesPerThread = 2;
  std::size_t chainPiecesPerThread = 4;
  std::size_t encodePieces = 64;
  std::size_t utf16PiecesPerThread = 2;
  std::size_t dataUrlPiecesPerThread = 2;
};

class Parallelism {
 public:
  // Everything on the calling thread.
  Parallelism() = default;
  // Work on `pool` wherever `policy` sends it there. A pool of one thread is
  // the calling thread alone.
  explicit Parallelism(WorkPool& pool, const ParallelPolicy& policy = {}) noexcept;

  // On the process-wide pool (made on first use), with the measured policy.
  static const Parallelism& process();

  // The parallelism of a merge of `texts` texts of `bytes` in all: this one,
  // or the calling thread alone (with this policy) for a single text or a
  // small merge.
  Parallelism forMerge(std::size_t texts, std::size_t bytes) const;

  // One piece per item (the inputs of a parsing or decoding step, the pairs of
  // a round of chaining), on the pool for two items or more.
  ForEachPiece perItem(std::size_t items) const;
  // Whether perItem(items) hands the items to the pool.
  bool perItemOnPool(std::size_t items) const noexcept { return parallel() && items >= 2; }
  // The pool on which a text of `bytes`, one of `texts`, starts being read as
  // soon as it is at hand; null when it waits for the others.
  WorkPool* earlyReads(std::size_t texts, std::size_t bytes) const;
  // Decoding a mappings text of `bytes`, alone or one of several decoded at
  // once whose texts hold `allBytes` in all: a text with less than the pool's
  // share of 1.5 threads of that is decoded in one pass, since the other
  // texts keep the other threads busy and one pass does a quarter less work
  // than pieces (counting, the ranges, rebasing).
  Pieces decoding(std::size_t bytes, std::size_t allBytes = 0) const;
  // A chaining step whose maps hold `segments` in all.
  Pieces chainStep(std::size_t segments) const;
  // True when a chain of `maps` maps is chained in rounds of pairs.
  bool chainsInRounds(std::size_t maps) const;
  // Encoding a map of `segments`.
  Pieces encoding(std::size_t segments) const;
  // Writing a document whose source contents add up to `contentBytes`: one
  // piece is one pass on the calling thread; otherwise the document's parts
  // are the pieces.
  Pieces document(std::size_t contentBytes) const;
  // Converting a text of `bytes` to UTF-16.
  Pieces utf16(std::size_t bytes) const;
  // Writing a document of `bytes` as a data URL.
  Pieces dataUrl(std::size_t bytes) const;

 private:
  bool parallel() const noexcept { return pool_ != nullptr; }
  // On the pool when `atLeast` reaches `threshold`, cut into `perThread`
  // pieces for each of its threads.
  Pieces pieces(std::size_t atLeast, std::size_t threshold, std::size_t perThread) const;

  WorkPool* pool_ = nullptr;  // null, or a pool of two threads or more
  ParallelPolicy policy_;
};

}  // namespace vornik
