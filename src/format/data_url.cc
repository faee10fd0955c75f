#include "format/data_url.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vornik {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The two Base64 digits of every 12-bit value, so that 3 input bytes become 4
// characters with two lookups.
struct DigitPairs {
  std::array<char, 2 * 4096> pairs{};
  constexpr DigitPairs() {
    for (std::size_t value = 0; value < 4096; ++value) {
      pairs[2 * value] = kAlphabet[value >> 6];
      pairs[2 * value + 1] = kAlphabet[value & 0x3F];
    }
  }
};
constexpr DigitPairs kDigitPairs;

// Writes the 4 * ceil(n / 3) characters of the Base64 text of `bytes` to `out`.
void encodeBase64(std::string_view bytes, char* out) noexcept {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t whole = bytes.size() / 3 * 3;
  const char* pairs = kDigitPairs.pairs.data();
  std::size_t i = 0;
  // 6 bytes to 8 characters per step, from one 8-byte load (whose last two
  // bytes belong to the next step, so the loop stops 8 bytes before the end).
  for (; i + 8 <= bytes.size(); i += 6, out += 8) {
    std::uint64_t word;
    std::memcpy(&word, in + i, 8);
    word = __builtin_bswap64(word);  // byte i in the top bits
    std::memcpy(out, pairs + 2 * ((word >> 52) & 0xFFF), 2);
    std::memcpy(out + 2, pairs + 2 * ((word >> 40) & 0xFFF), 2);
    std::memcpy(out + 4, pairs + 2 * ((word >> 28) & 0xFFF), 2);
    std::memcpy(out + 6, pairs + 2 * ((word >> 16) & 0xFFF), 2);
  }
  for (; i < whole; i += 3, out += 4) {
    const std::uint32_t group = (std::uint32_t{in[i]} << 16) | (std::uint32_t{in[i + 1]} << 8) | in[i + 2];
    std::memcpy(out, pairs + 2 * (group >> 12), 2);
    std::memcpy(out + 2, pairs + 2 * (group & 0xFFF), 2);
  }
  const std::size_t rest = bytes.size() - whole;
  if (rest == 0) return;
  const std::uint32_t first = in[whole];
  const std::uint32_t second = rest == 2 ? in[whole + 1] : 0;
  const std::uint32_t group = (first << 16) | (second << 8);
  out[0] = kAlphabet[group >> 18];
  out[1] = kAlphabet[(group >> 12) & 0x3F];
  out[2] = rest == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=';
  out[3] = '=';
}

}  // namespace

OutputBuffer<char> writeDataUrl(std::string_view document) {
  const std::size_t encodedLength = (document.size() + 2) / 3 * 4;
  OutputBuffer<char> url = OutputBuffer<char>::make(kDataUrlPrefix.size() + encodedLength);
  std::memcpy(url.data.get(), kDataUrlPrefix.data(), kDataUrlPrefix.size());
  encodeBase64(document, url.data.get() + kDataUrlPrefix.size());
  return url;
}

OutputBuffer<char> writeDataUrl(std::string_view document, const Pieces& pieces) {
  const std::size_t groups = (document.size() + 2) / 3;
  const std::size_t count = std::max<std::size_t>(1, std::min(pieces.count, groups / 4096));
  if (count < 2) return writeDataUrl(document);
  OutputBuffer<char> url = OutputBuffer<char>::make(kDataUrlPrefix.size() + 4 * groups);
  std::memcpy(url.data.get(), kDataUrlPrefix.data(), kDataUrlPrefix.size());
  char* const digits = url.data.get() + kDataUrlPrefix.size();
  // Piece k encodes groups [groups * k / count, groups * (k + 1) / count);
  // only the last one can end in a partial group, and so in padding.
  pieces.forEach(count, [&](std::size_t first, std::size_t last) {
    for (std::size_t k = first; k < last; ++k) {
      const std::size_t begin = groups * k / count;
      const std::size_t end = groups * (k + 1) / count;
      const std::size_t bytesEnd = std::min(document.size(), 3 * end);
      encodeBase64(document.substr(3 * begin, bytesEnd - 3 * begin), digits + 4 * begin);
    }
  });
  return url;
}

}  // namespace vornik
