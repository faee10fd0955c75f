/*
 * Checks the digits VlqWriter produces for single numbers, for numbers written one after another
 * and for output far larger than the size first given. The tests follow one protocol: room hands
 * out a place to write, the put functions return the end of what they wrote, advance takes that
 * end, and finish gives up the text.
 */
#include "format/vlq_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace vornik {
namespace {

struct VlqCase {
  std::int64_t value;
  const char* digits;
};

void PrintTo(const VlqCase& c, std::ostream* os) { *os << c.value; }

class VlqWriterDigits : public testing::TestWithParam<VlqCase> {};

TEST_P(VlqWriterDigits, WritesTheBase64VlqNumber) {
  VlqWriter writer(0);
  writer.advance(VlqWriter::putSigned(writer.room(VlqWriter::kNumberRoom), GetParam().value));
  EXPECT_EQ(std::move(writer).finish(), GetParam().digits);
}

// The sign goes into the lowest bit and each digit carries five bits, lowest first. 16 becomes 32,
// whose low five bits are 0; with the mark for more digits that is g, and the remaining 1 is B. -1
// becomes 3, which is D.
INSTANTIATE_TEST_SUITE_P(Cases, VlqWriterDigits,
                         testing::Values(VlqCase{0, "A"}, VlqCase{1, "C"}, VlqCase{-1, "D"}, VlqCase{15, "e"},
                                         VlqCase{-15, "f"}, VlqCase{16, "gB"}, VlqCase{-16, "hB"}, VlqCase{511, "+f"},
                                         VlqCase{512, "ggB"}, VlqCase{1000, "w+B"}, VlqCase{-1000, "x+B"},
                                         VlqCase{123456, "gkxH"}, VlqCase{2147483648, "ggggggE"},
                                         VlqCase{-2147483648, "hgggggE"},
                                         // The largest magnitudes take the seven digits allowed for.
                                         VlqCase{4294967295, "+/////H"}, VlqCase{-4294967295, "//////H"}));

TEST(VlqWriter, WritesNumbersBackToBack) {
  VlqWriter writer(0);
  char* out = writer.room(VlqWriter::kSegmentRoom);
  // The result has the same seven digits as putSigned gives for this number, so the sign bit is
  // written here too.
  out = VlqWriter::putUnsigned(out, 4294967295u);
  out = VlqWriter::putUnsigned(out, 16);
  *out++ = ',';
  out = VlqWriter::putSigned(out, -1);
  writer.advance(out);
  EXPECT_EQ(std::move(writer).finish(), "+/////HgB,D");
}

TEST(VlqWriter, GrowsPastItsFirstGuess) {
  VlqWriter writer(3);
  std::string expected;
  for (int i = 0; i < 10000; ++i) {
    char* out = writer.room(VlqWriter::kSegmentRoom);
    *out++ = ',';
    writer.advance(VlqWriter::putSigned(out, -1000));
    expected += ",x+B";
  }
  // Has to be read before finish, which takes the writer as an rvalue. The expected size is 10000
  // times 4 bytes.
  EXPECT_EQ(writer.size(), expected.size());
  EXPECT_EQ(std::move(writer).finish(), expected);
}

}  // namespace
}  // namespace vornik
