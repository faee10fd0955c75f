#pragma once
// Limits of the JSON reader that its callers and tests rely on.

#include <cstddef>

namespace vornik {

// Containers nest at most this deep, the top-level value counting as depth 1.
inline constexpr int kMaxJsonDepth = 1024;

// Strings whose JSON form (quotes included) is at least this long are unescaped
// into a buffer of their own that the Text shares; shorter ones are unescaped
// into shared chunks (TextChunks).
inline constexpr std::size_t kSharedTextMinBytes = 1024;

}  // namespace vornik
