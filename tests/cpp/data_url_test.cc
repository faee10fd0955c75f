/*
 * Checks that writeDataUrl gives the fixed prefix followed by the input in padded standard Base64.
 * Short inputs are compared with known text; longer ones are turned back into bytes by a small
 * decoder written here, so the encoder is not checked against itself. The last test compares
 * output written in pieces with that of a single pass, so it relies on the tests before it for the
 * single pass being right.
 */
#include "format/data_url.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "piece_runners.h"

namespace vornik {
namespace {

// The view returned points into `written`, so callers keep the buffer in a named variable for as
// long as they read the digits.
std::string_view base64Of(const OutputBuffer<char>& written) {
  const std::string_view url = written.view();
  EXPECT_EQ(url.substr(0, kDataUrlPrefix.size()), kDataUrlPrefix);
  return url.substr(kDataUrlPrefix.size());
}

// Decodes standard padded Base64, for checking round trips.
std::string decodeBase64(std::string_view digits) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string bytes;
  unsigned buffer = 0;
  int bits = 0;
  for (char c : digits) {
    if (c == '=') break;
    // Bits already written out stay above the low `bits` ones; the mask below drops them. For
    // "Zg==", 25 and 32 give 1632 in 12 bits, and 1632 >> 4 is 102, "f"; the 4 bits left are
    // padding.
    buffer = (buffer << 6) | static_cast<unsigned>(value(c));
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes += static_cast<char>((buffer >> bits) & 0xFF);
    }
  }
  return bytes;
}

struct Vector {
  std::string_view bytes;
  std::string_view base64;
};

TEST(DataUrl, EncodesTheRfc4648TestVectorsBehindThePrefix) {
  const Vector vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const Vector& v : vectors) {
    EXPECT_EQ(writeDataUrl(v.bytes).view(), std::string(kDataUrlPrefix) + std::string(v.base64)) << v.bytes;
  }
}

TEST(DataUrl, TheEmptyMapsDocumentGivesA155CharacterUrlEndingInOnePad) {
  const std::string document = R"({"version":3,"mappings":"","names":[],"sources":[],"sourcesContent":[],"file":null})";
  ASSERT_EQ(document.size(), 83u);
  const OutputBuffer<char> written = writeDataUrl(document);
  const std::string_view url = written.view();
  // 83 bytes are 27 groups of three and 2 bytes over, so 28 groups of four digits, 112, follow the
  // prefix; the 2 bytes over give the single pad.
  EXPECT_EQ(url.size(), 43u + 112u);
  EXPECT_EQ(url.back(), '=');
  EXPECT_NE(url[url.size() - 2], '=');
  EXPECT_EQ(decodeBase64(base64Of(written)), document);
}

TEST(DataUrl, EveryByteValueRoundTripsAndUsesOnlyTheStandardAlphabet) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  bytes += "caf\xc3\xa9";
  const OutputBuffer<char> url = writeDataUrl(bytes);
  const std::string_view digits = base64Of(url);
  // Rounds up to whole groups: 261 bytes make 87 groups, 348 digits, with no pad.
  EXPECT_EQ(digits.size(), (bytes.size() + 2) / 3 * 4);
  EXPECT_EQ(digits.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
            std::string_view::npos);
  EXPECT_EQ(decodeBase64(digits), bytes);
}

TEST(DataUrl, AMegabyteDocumentHasNoLineBreaks) {
  std::string document(1 << 20, '\0');
  // 31 is odd, so every run of 256 bytes holds each byte value once.
  for (std::size_t i = 0; i < document.size(); ++i) document[i] = static_cast<char>(i * 31 + 7);
  const OutputBuffer<char> url = writeDataUrl(document);
  const std::string_view digits = base64Of(url);
  EXPECT_EQ(digits.size(), (document.size() + 2) / 3 * 4);
  EXPECT_EQ(digits.find_first_of("\r\n"), std::string_view::npos);
  EXPECT_EQ(decodeBase64(digits), document);
}

// Written in pieces, in any order and on any threads, the URL is the one of a
// single pass, for every remainder of the length by 3 and pieces of one group.
TEST(DataUrl, PiecesGiveTheUrlOfOnePass) {
  const ForEachPiece runners[] = {testing_support::lastFirst, testing_support::eachOnAThread};
  for (std::size_t length : {0u, 1u, 2u, 3u, 3u * 4096u, 3u * 4096u * 5u + 1u, 3u * 4096u * 7u + 2u, 1000003u}) {
    std::string document(length, '\0');
    for (std::size_t i = 0; i < length; ++i) document[i] = static_cast<char>(i * 131 + 17);
    const OutputBuffer<char> whole = writeDataUrl(document);
    for (const ForEachPiece& runner : runners) {
      // 100000 is more than the three-byte groups of every length here but the last.
      for (std::size_t count : {1u, 2u, 5u, 64u, 100000u}) {
        EXPECT_EQ(writeDataUrl(document, Pieces{runner, count}).view(), whole.view()) << length << " " << count;
      }
    }
  }
}

}  // namespace
}  // namespace vornik
