#pragma once
// VlqWriter: writes Base64 VLQ numbers and separators into one growing text.
//
// The text is written through a raw cursor into room made ahead of need
// (`room`), and the cursor is handed back (`advance`) when a piece is done, so
// that writing a number needs no capacity check of its own. Most numbers of a
// mappings text take one or two digits; those come from a table of digit pairs
// with one store and no branch on their length.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace vornik {
namespace vlq_digits {

// The Base64 digit for five data bits, with bit 5 (32) as continuation bit.
inline constexpr char kDigits[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Numbers in VLQ form below this take at most two digits.
inline constexpr std::uint64_t kPairLimit = 1024;

// The digits of every number in VLQ form below kPairLimit, in writing order;
// for a one-digit number the second byte is spare.
struct DigitPairs {
  char pairs[kPairLimit][2] = {};
  constexpr DigitPairs() {
    for (std::uint64_t vlq = 0; vlq < kPairLimit; ++vlq) {
      pairs[vlq][0] = kDigits[vlq < 32 ? vlq : (vlq & 31) | 32];
      pairs[vlq][1] = kDigits[vlq >> 5];
    }
  }
};
inline constexpr DigitPairs kDigitPairs{};

}  // namespace vlq_digits

class VlqWriter {
 public:
  // Digits of the longest number written: a magnitude below 2^32 takes 33 bits
  // plus the sign bit, seven groups of five.
  static constexpr std::size_t kMaxDigits = 7;
  // Room that one number needs.
  static constexpr std::size_t kNumberRoom = kMaxDigits;
  // Room for a separator and the five numbers of the longest segment.
  static constexpr std::size_t kSegmentRoom = 1 + 5 * kNumberRoom;

  // Starts with room for `expectedBytes`.
  explicit VlqWriter(std::size_t expectedBytes) { buffer_.resize(expectedBytes); }

  // A cursor after the text written so far with at least `bytes` of room
  // behind it. Write there, then hand the moved cursor to `advance`.
  char* room(std::size_t bytes) {
    if (buffer_.size() - size_ < bytes) grow(bytes);
    return buffer_.data() + size_;
  }
  // Ends the piece written since `room` at `end`.
  void advance(const char* end) noexcept { size_ = static_cast<std::size_t>(end - buffer_.data()); }

  // A value known not to be negative, such as a generated column difference.
  static char* putUnsigned(char* out, std::uint32_t value) noexcept {
    return putEncoded(out, std::uint64_t{value} << 1);
  }
  // A difference of two unsigned 32-bit fields; its magnitude is below 2^32.
  // The sign goes into bit 0 without a branch: signs of differences in a
  // mappings text change too often to be predicted.
  static char* putSigned(char* out, std::int64_t value) noexcept {
    const std::uint64_t sign = static_cast<std::uint64_t>(value >> 63);  // all ones if negative
    const std::uint64_t magnitude = (static_cast<std::uint64_t>(value) ^ sign) - sign;
    return putEncoded(out, (magnitude << 1) | (sign & 1));
  }

  // A number of the "rangeMappings" text: an unsigned VLQ, without a sign bit.
  static char* putWithoutSign(char* out, std::uint32_t value) noexcept { return putEncoded(out, value); }

  std::size_t size() const noexcept { return size_; }

  // The text written, without the spare room.
  std::string finish() && {
    buffer_.resize(size_);
    // Keep an over-estimated buffer from holding its slack for as long as the
    // encoding lives.
    if (buffer_.capacity() - size_ > size_ / 4) buffer_.shrink_to_fit();
    return std::move(buffer_);
  }

 private:
  // Writes a number already in VLQ form (sign in bit 0), least significant
  // group first, every group but the last with the continuation bit.
  static char* putEncoded(char* out, std::uint64_t vlq) noexcept {
    using namespace vlq_digits;
    if (vlq < kPairLimit) {
      std::memcpy(out, kDigitPairs.pairs[vlq], 2);
      return out + 1 + (vlq >= 32);
    }
    while (vlq >= 32) {
      *out++ = kDigits[(vlq & 31) | 32];
      vlq >>= 5;
    }
    *out++ = kDigits[vlq];
    return out;
  }

  void grow(std::size_t bytes) {
    const std::size_t wanted = size_ + bytes;
    const std::size_t doubled = buffer_.size() * 2;
    buffer_.resize(doubled > wanted ? doubled : wanted);
  }

  std::string buffer_;    // written bytes, then spare room
  std::size_t size_ = 0;  // bytes written
};

}  // namespace vornik
