#include "addon/utf16.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vornik::addon {
namespace {

#if !defined(__SSE2__)
// True when the 16 bytes at `p` are all ASCII.
inline bool asciiBlock(const unsigned char* p) noexcept {
  std::uint64_t words[2];
  std::memcpy(words, p, 16);
  return ((words[0] | words[1]) & 0x8080808080808080ull) == 0;
}
#endif

// Converts `text` into `dst` (room for one unit per byte) and returns the end
// of what it wrote; `widest` takes the largest unit written.
char16_t* convert(std::string_view text, char16_t* dst, unsigned& widest) noexcept {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  unsigned widestUnit = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
#endif
  while (p != end) {
    // Runs of ASCII, 16 bytes a step, widened to 16 bits.
    while (end - p >= 16) {
#if defined(__SSE2__)
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      if (_mm_movemask_epi8(bytes) != 0) break;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi8(bytes, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 8), _mm_unpackhi_epi8(bytes, zero));
#else
      if (!asciiBlock(p)) break;
      // A copy that the stores cannot alias, so the compiler widens it as
      // one vector (NEON on arm64).
      unsigned char block[16];
      std::memcpy(block, p, 16);
      for (int i = 0; i < 16; ++i) dst[i] = static_cast<char16_t>(block[i]);
#endif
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
      const unsigned point = ((lead & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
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
  widest = std::max(widest, widestUnit);
  return dst;
}

// Units that convert() writes for `text`: one per byte that starts a
// character, two for a four-byte one. A cut sequence at the end counts one.
std::size_t unitCount(std::string_view text) noexcept {
  std::size_t units = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  while (p != end) {
    while (end - p >= 16) {
#if defined(__SSE2__)
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      if (_mm_movemask_epi8(bytes) != 0) break;
#else
      if (!asciiBlock(p)) break;
#endif
      p += 16;
      units += 16;
    }
    if (p == end) break;
    const unsigned lead = *p;
    const std::size_t left = static_cast<std::size_t>(end - p);
    std::size_t step = 1;
    if (lead >= 0xF0) {
      step = 4;
    } else if (lead >= 0xE0) {
      step = 3;
    } else if (lead >= 0x80) {
      step = 2;
    }
    if (step > left) return units + 1;  // convert() stands in one U+FFFD
    units += step == 4 ? 2 : 1;
    p += step;
  }
  return units;
}

}  // namespace

Utf16Layout layoutUtf16(std::string_view text, const Pieces& work) {
  const std::size_t pieces = std::max<std::size_t>(1, std::min(work.count, text.size() / 64));
  Utf16Layout layout;
  // Cut points at character starts (never before a continuation byte).
  std::size_t begin = 0;
  for (std::size_t k = 1; k < pieces; ++k) {
    std::size_t cut = std::max(begin, text.size() / pieces * k);
    while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) ++cut;
    layout.parts.push_back(text.substr(begin, cut - begin));
    begin = cut;
  }
  layout.parts.push_back(text.substr(begin));

  std::vector<std::size_t>& offsets = layout.offsets;
  offsets.assign(layout.parts.size() + 1, 0);
  work.forEach(layout.parts.size(), [&](std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) offsets[i + 1] = unitCount(layout.parts[i]);
  });
  for (std::size_t i = 0; i < layout.parts.size(); ++i) offsets[i + 1] += offsets[i];
  return layout;
}

std::uint16_t writeUtf16(const Utf16Layout& layout, char16_t* out, const Pieces& work) {
  // Each piece writes exactly the units it counted, into its own place.
  std::vector<unsigned> widestOf(layout.parts.size(), 0);
  work.forEach(layout.parts.size(), [&](std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) convert(layout.parts[i], out + layout.offsets[i], widestOf[i]);
  });
  return static_cast<std::uint16_t>(*std::max_element(widestOf.begin(), widestOf.end()));
}

OutputBuffer<char16_t> toUtf16(std::string_view text, std::uint16_t& widest, const Pieces& work) {
  const Utf16Layout layout = layoutUtf16(text, work);
  OutputBuffer<char16_t> out = OutputBuffer<char16_t>::make(layout.units());
  widest = writeUtf16(layout, out.data.get(), work);
  return out;
}

}  // namespace vornik::addon
