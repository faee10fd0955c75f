#pragma once
// ForEachPiece: how the model and the formats hand data-parallel work to a
// pool without depending on one.

#include <cstddef>
#include <functional>

namespace vornik {

// The work on the indices [begin, end) of a job.
using PieceBody = std::function<void(std::size_t begin, std::size_t end)>;

// Runs body(begin, end) over pieces of [0, n), possibly on several threads at
// once, and returns when all are done.
using ForEachPiece = std::function<void(std::size_t n, const PieceBody& body)>;

// The ForEachPiece of the calling thread alone: the whole range as one piece.
inline void onCallingThread(std::size_t n, const PieceBody& body) {
  if (n != 0) body(0, n);
}

// How one job is cut up: into about `count` pieces, run through `forEach`. A
// count of 1 is the job in one pass on the calling thread.
struct Pieces {
  ForEachPiece forEach = onCallingThread;
  std::size_t count = 1;
};

// How a job of `size` (in the caller's measure: bytes, segments) is cut up,
// for work that learns the sizes of its jobs as it goes.
using PiecesFor = std::function<Pieces(std::size_t size)>;

}  // namespace vornik
