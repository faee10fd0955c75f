#pragma once
// ForEachPiece: how the model and the formats hand data-parallel work to a
// pool without depending on one.

#include <cstddef>
#include <functional>

namespace vornik {

// Runs body(begin, end) over pieces of [0, n), possibly on several threads at
// once, and returns when all are done.
using ForEachPiece =
    std::function<void(std::size_t n, const std::function<void(std::size_t, std::size_t)>& body)>;

}  // namespace vornik
