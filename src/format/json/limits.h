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

// In an input text of at most this many bytes, a string read in place that
// holds no escape is not copied: its Text shares the input's buffer, which
// then stays alive as long as the Text. A larger input is let go once read,
// however long its strings are kept.
inline constexpr std::size_t kInPlaceInputMaxBytes = 64 * 1024;

}  // namespace vornik
