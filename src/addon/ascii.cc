/*
 * Both functions look for bytes with the high bit set, in wide blocks first and byte by byte at
 * the end. The yes-or-no test can merge many bytes before looking, while the search must keep each
 * block's position.
 */
#include "addon/ascii.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstdint>
#include <cstring>

namespace vornik::addon {

bool isAscii(std::string_view text) noexcept {
  const char* p = text.data();
  std::size_t n = text.size();
#if defined(__SSE2__)
  // 64 bytes a step: OR the blocks together, test the high bits once.
  while (n >= 64) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) != 0) return false;
    p += 64;
    n -= 64;
  }
#else
  // 64 bytes a step as eight words ORed together, which the compiler turns
  // into vector code where there is some (NEON on arm64).
  while (n >= 64) {
    std::uint64_t words[8];
    std::memcpy(words, p, 64);
    std::uint64_t block = 0;
    for (std::uint64_t word : words) block |= word;
    if ((block & 0x8080808080808080ull) != 0) return false;
    p += 64;
    n -= 64;
  }
#endif
  // At most 63 bytes remain, gathered without an early exit. Single bytes land in the lowest byte
  // of `bits`, which the mask also covers; empty text leaves 0 and gives true.
  std::uint64_t bits = 0;
  while (n >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    bits |= word;
    p += 8;
    n -= 8;
  }
  while (n > 0) {
    bits |= static_cast<unsigned char>(*p++);
    --n;
  }
  return (bits & 0x8080808080808080ull) == 0;
}

std::size_t firstNonAscii(std::string_view text) noexcept {
  const char* const begin = text.data();
  const char* p = begin;
  const char* const end = begin + text.size();
#if defined(__SSE2__)
  for (; end - p >= 16; p += 16) {
    const unsigned mask =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
    // Bit i of the mask is the high bit of p[i], so the lowest set bit is the first match: mask
    // 0b101000 at offset 16 gives 16 + 3 = 19.
    if (mask != 0) return static_cast<std::size_t>(p - begin) + static_cast<std::size_t>(__builtin_ctz(mask));
  }
#else
  for (; end - p >= 8; p += 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    // `p` stays at the start of this word, and the byte loop below finds the exact position
    // whatever the byte order.
    if ((word & 0x8080808080808080ull) != 0) break;
  }
#endif
  for (; p != end; ++p) {
    if (static_cast<unsigned char>(*p) >= 0x80) break;
  }
  return static_cast<std::size_t>(p - begin);
}

}  // namespace vornik::addon
