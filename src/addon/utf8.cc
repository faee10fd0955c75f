#include "addon/utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstdint>

namespace vornik::addon {
namespace {

inline bool isHighSurrogate(char16_t unit) noexcept { return unit >= 0xD800 && unit <= 0xDBFF; }
inline bool isLowSurrogate(char16_t unit) noexcept { return unit >= 0xDC00 && unit <= 0xDFFF; }

// One character starting at units[i], which is not ASCII; returns the units it took.
inline std::size_t writeCharacter(const char16_t* units, std::size_t i, std::size_t count, char*& out) noexcept {
  const char16_t unit = units[i];
  auto put = [&out](std::uint32_t byte) { *out++ = static_cast<char>(byte); };
  if (unit < 0x800) {
    put(0xC0 | (unit >> 6));
    put(0x80 | (unit & 0x3F));
    return 1;
  }
  if (isHighSurrogate(unit) && i + 1 < count && isLowSurrogate(units[i + 1])) {
    const std::uint32_t code = 0x10000 + ((static_cast<std::uint32_t>(unit) - 0xD800) << 10) + (units[i + 1] - 0xDC00);
    put(0xF0 | (code >> 18));
    put(0x80 | ((code >> 12) & 0x3F));
    put(0x80 | ((code >> 6) & 0x3F));
    put(0x80 | (code & 0x3F));
    return 2;
  }
  const std::uint32_t code = (isHighSurrogate(unit) || isLowSurrogate(unit)) ? 0xFFFD : unit;
  put(0xE0 | (code >> 12));
  put(0x80 | ((code >> 6) & 0x3F));
  put(0x80 | (code & 0x3F));
  return 1;
}

}  // namespace

std::size_t toUtf8(const char16_t* units, std::size_t count, char* out) noexcept {
  char* const start = out;
  std::size_t i = 0;
  while (i < count) {
#if defined(__SSE2__)
    // 16 ASCII units a step, packed into bytes once no unit has a bit above
    // the lowest seven.
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    while (count - i >= 16) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i + 8));
      const __m128i above = _mm_and_si128(_mm_or_si128(a, b), high);
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(above, _mm_setzero_si128())) != 0xFFFF) break;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(a, b));
      out += 16;
      i += 16;
    }
#endif
    // Up to 16 units one by one: past a character that is not ASCII, or at
    // the end.
    for (const std::size_t stop = i + 16 < count ? i + 16 : count; i < stop;) {
      if (units[i] < 0x80) {
        *out++ = static_cast<char>(units[i++]);
      } else {
        i += writeCharacter(units, i, count, out);
      }
    }
  }
  return static_cast<std::size_t>(out - start);
}

}  // namespace vornik::addon
