/*
 * Converts UTF-8 to UTF-16 in one pass, taking ASCII in blocks of 16 bytes and other characters
 * one at a time. After each single character the block loop is tried again. No sequence yields
 * more units than it has bytes, so the output sized up front is never overrun.
 */
#include "format/utf16.h"

#include <emmintrin.h>

namespace vornik {

std::u16string toUtf16(std::string_view text, std::uint16_t& widest) {
  // One UTF-16 unit per UTF-8 byte at most.
  std::u16string out;
  out.resize(text.size());
  char16_t* dst = out.data();
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  unsigned widestUnit = 0;
  const __m128i zero = _mm_setzero_si128();
  while (p != end) {
    // Runs of ASCII, 16 bytes a step, widened to 16 bits.
    while (end - p >= 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      // A set bit marks a byte of 0x80 or above; the block is then left to the code below.
      if (_mm_movemask_epi8(bytes) != 0) break;
      // Interleaving with zero bytes makes each ASCII byte the low half of a little-endian 16-bit
      // unit.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi8(bytes, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 8), _mm_unpackhi_epi8(bytes, zero));
      p += 16;
      dst += 16;
    }
    if (p == end) break;
    const unsigned lead = *p;
    if (lead < 0x80) {
      *dst++ = static_cast<char16_t>(lead);
      ++p;
    } else if (lead < 0xE0 && end - p >= 2) {
      const unsigned unit = ((lead & 0x1F) << 6) | (p[1] & 0x3F);
      *dst++ = static_cast<char16_t>(unit);
      if (unit > widestUnit) widestUnit = unit;
      p += 2;
    } else if (lead < 0xF0 && end - p >= 3) {
      const unsigned unit = ((lead & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
      *dst++ = static_cast<char16_t>(unit);
      if (unit > widestUnit) widestUnit = unit;
      p += 3;
    } else if (end - p >= 4) {
      // U+1F600 leaves 0xF600 after subtracting 0x10000; its upper bits give 0xD83D and its low
      // ten bits 0xDE00.
      const unsigned point =
          ((lead & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
      *dst++ = static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
      *dst++ = static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
      widestUnit = 0xFFFF;
      p += 4;
    } else {
      // A cut sequence cannot come from a valid text; stand in U+FFFD.
      *dst++ = u'\uFFFD';
      widestUnit = 0xFFFF;
      p = end;
    }
  }
  // Drops the unused tail: "é" is two bytes but one unit.
  out.resize(static_cast<std::size_t>(dst - out.data()));
  widest = static_cast<std::uint16_t>(widestUnit);
  return out;
}

}  // namespace vornik
