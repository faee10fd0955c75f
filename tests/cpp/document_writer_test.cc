/*
 * Checks the JSON text that writeJsonDocument produces for an EncodedMap, always by comparing
 * whole documents byte for byte. Small maps built with encodedOf are compared with literal JSON,
 * while large or random ones are compared with plainJsonString and plainDocument, simple writers
 * that work a byte at a time. Several tests write the same map twice, once in one pass and once
 * with inThreads as the runner, and expect the same text both times. The random input comes from a
 * fixed seed, so a failure repeats.
 */
#include "format/document_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vornik {
namespace {

Text text(std::string_view bytes) { return Text::copyOf(bytes); }

// The tables are filled independently, so a test can give fewer contents than sources. Fields
// without a parameter keep their defaults, and a null entry can't be expressed here: tests that
// need one add Text::null() afterwards.
EncodedMap encodedOf(std::string_view mappings, std::vector<std::string_view> names,
                     std::vector<std::string_view> sources, std::vector<std::string_view> contents) {
  EncodedMap encoded;
  encoded.mappings = text(mappings);
  for (auto n : names) encoded.names.push_back(text(n));
  for (auto s : sources) encoded.sources.push_back(text(s));
  for (auto c : contents) encoded.sourcesContent.push_back(text(c));
  return encoded;
}

// Runs every piece on a thread of its own, a few pieces each.
void inThreads(std::size_t n, const std::function<void(std::size_t, std::size_t)>& body) {
  std::vector<std::thread> threads;
  // Rounding up this way keeps the step at least 1 and the threads at most four. For n = 10 the
  // step is 3 and the ranges are 0-3, 3-6, 6-9 and 9-10; for n = 0 no thread starts.
  const std::size_t step = n / 4 + 1;
  for (std::size_t begin = 0; begin < n; begin += step) {
    // The range is captured by value because begin changes while the threads run. The body is
    // captured by reference, which holds only because every thread is joined before this function
    // returns.
    threads.emplace_back([&body, begin, end = std::min(n, begin + step)] { body(begin, end); });
  }
  for (std::thread& thread : threads) thread.join();
}

// Every key here is written even when its table is empty, and a file that was not set becomes null
// rather than being left out.
TEST(JsonDocument, EmptyMapGivesTheMinimalDocument) {
  EXPECT_EQ(writeJsonDocument(encodedOf("", {}, {}, {})).view(),
            R"({"version":3,"mappings":"","names":[],"sources":[],"sourcesContent":[],"file":null})");
}

// Two sources with one content give a sourcesContent of one entry: without nullContents the array
// isn't padded to the number of sources.
TEST(JsonDocument, ContentsKeepTheirOwnLengthAndKeysTheirOrder) {
  EXPECT_EQ(writeJsonDocument(encodedOf("AAAA,KAAKA;EACL", {"foo"}, {"a.js", "b.js"}, {"x"})).view(),
            R"({"version":3,"mappings":"AAAA,KAAKA;EACL","names":["foo"],"sources":["a.js","b.js"],)"
            R"("sourcesContent":["x"],"file":null})");
}

struct EscapeCase {
  std::string_view bytes;
  // The expected JSON string including its surrounding quotes, as the test splices it straight
  // into the array.
  std::string_view written;
};

TEST(JsonDocument, StringsEscapeOnlyQuoteBackslashAndControlBytes) {
  const EscapeCase cases[] = {
      {"line\nfeed", R"("line\nfeed")"},
      {"tab\there", R"("tab\there")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {std::string_view("\x01", 1), R"("\u0001")"},
      {std::string_view("\0", 1), R"("\u0000")"},
      {"\x1b[0m", R"("\u001b[0m")"},
      {"\b\f\r\x0b\x1f", R"("\b\f\r\u000b\u001f")"},
      {"back\\slash", R"("back\\slash")"},
      {"src/a.js", R"("src/a.js")"},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
      {"\x7f", "\"\x7f\""},
      {"\xe2\x80\xa8", "\"\xe2\x80\xa8\""},
  };
  for (const EscapeCase& c : cases) {
    const EncodedMap encoded = encodedOf("", {}, {}, {c.bytes});
    const std::string expected =
        std::string(R"({"version":3,"mappings":"","names":[],"sources":[],"sourcesContent":[)") +
        std::string(c.written) + "],\"file\":null}";
    EXPECT_EQ(writeJsonDocument(encoded).view(), expected) << "bytes: " << c.bytes;
  }
}

// A byte-by-byte writer to compare the block scanner with.
std::string plainJsonString(std::string_view bytes) {
  // Each byte with a short escape, and the letter after its backslash.
  static constexpr std::string_view kShortForms[] = {"\"\"", "\\\\", "\bb", "\tt", "\nn", "\ff", "\rr"};
  std::string out = "\"";
  // Unsigned bytes matter: where char is signed, a byte such as 0xC3 would be negative, pass the
  // test for less than 0x20 and be escaped by mistake.
  for (unsigned char byte : bytes) {
    const auto* shortForm = std::find_if(std::begin(kShortForms), std::end(kShortForms),
                                         [byte](std::string_view form) { return form[0] == static_cast<char>(byte); });
    if (shortForm != std::end(kShortForms)) {
      out += '\\';
      out += (*shortForm)[1];
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out + "\"";
}

TEST(JsonDocument, LongTextsWithEscapesAtEveryOffsetMatchAByteByByteWriter) {
  std::mt19937 random(7);
  // Lengths just below, at and above 16, and on both sides of 32, exercise block edges and short
  // tails; the largest ones make long runs.
  for (std::size_t length : {0u, 1u, 15u, 16u, 17u, 31u, 33u, 100u, 4099u, 70001u}) {
    for (int density : {0, 3, 50, 100}) {  // per cent of bytes that need an escape
      std::string bytes(length, 'a');
      for (char& byte : bytes) {
        unsigned roll = random() % 100;
        // The roll is 0 to 99, so density 0 never picks an escape and density 100 always does.
        if (roll < static_cast<unsigned>(density)) {
          const unsigned pick = random() % 34;  // every control byte, the quote and the backslash
          byte = pick < 32 ? static_cast<char>(pick) : pick == 32 ? '"' : '\\';
        } else {
          byte = static_cast<char>(0x20 + random() % 0xE0);  // plain ASCII and high bytes
          // Keeps the density exact, since the range 0x20 to 0xFF also contains the two printable
          // bytes that need an escape.
          if (byte == '"' || byte == '\\') byte = 'q';
        }
      }
      const OutputBuffer<char> written = writeJsonDocument(encodedOf(bytes, {}, {}, {}));
      const std::string expected = "{\"version\":3,\"mappings\":" + plainJsonString(bytes) +
                                   ",\"names\":[],\"sources\":[],\"sourcesContent\":[],\"file\":null}";
      ASSERT_EQ(written.view(), expected) << "length " << length << ", density " << density;
    }
  }
}

// The document as a byte-by-byte writer puts it together.
std::string plainDocument(const EncodedMap& encoded) {
  // Appended piece by piece (GCC 12 misreads an operator+ chain as an
  // overlapping copy).
  std::string out = R"({"version":3,"mappings":)";
  out += plainJsonString(encoded.mappings.view());
  // The key comes with its leading comma and its colon, so the lambda adds only the brackets and
  // the commas between entries.
  const auto array = [&out](std::string_view key, const std::vector<Text>& entries) {
    out += key;
    out += '[';
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (i != 0) out += ',';
      out += plainJsonString(entries[i].view());
    }
    out += ']';
  };
  array(R"(,"names":)", encoded.names);
  array(R"(,"sources":)", encoded.sources);
  array(R"(,"sourcesContent":)", encoded.sourcesContent);
  out += R"(,"file":null})";
  return out;
}

// The document, in one pass and in parts on several threads, is the plain
// writer's, byte for byte: entries of every kind and size (none, empty,
// escapes, larger than the writer's buffer), tables of many entries.
TEST(JsonDocument, OnePassAndPartsGiveThePlainWritersBytes) {
  const std::string big(40000, 'x');
  std::string escaped;
  // Three of the six repeating bytes need an escape, so each group of 6 grows to 13 and the 30000
  // bytes become 65000 when written.
  for (int i = 0; i < 30000; ++i) escaped += "a\"\n\x01\xC3\xA9"[i % 6];
  std::vector<std::string> manyNames;
  for (int i = 0; i < 5000; ++i) manyNames.push_back("name" + std::to_string(i) + (i % 7 == 0 ? "\"\t" : ""));
  // The views point into manyNames, which must not change or go away while they are in use.
  std::vector<std::string_view> nameViews(manyNames.begin(), manyNames.end());
  const std::string code(50000, 'x');
  std::vector<EncodedMap> maps;
  maps.push_back(encodedOf("", {}, {}, {}));
  maps.push_back(encodedOf("AAAA;AACA", {"n"}, {"a.js"}, {""}));
  maps.push_back(encodedOf("AAAA,CAAC", {"n", "m"}, {"a.js", "b.js", "c.js"}, {big, escaped, "tail"}));
  maps.push_back(encodedOf(std::string(70000, 'A'), {}, {"a.js", "b.js"}, {"", escaped, ""}));
  maps.push_back(encodedOf("AAAA,KAAKA;EACL", {"foo", "a\"b", ""}, {"a.js", "b.js"}, {"x\n", ""}));
  maps.push_back(encodedOf(std::string(40000, 'A'), nameViews, {"src/index.js"}, {code, "tail\x01"}));
  // Contents of several 256 KB pieces, escapes on every side of their cuts.
  std::string pieces;
  for (std::size_t i = 0; i < 3 * 256 * 1024 + 5; ++i) pieces += "q\"\\\n\x1f\xE2\x82\xAC"[i % 8];
  // An exact multiple of the piece size, so no shorter remainder follows the last full piece.
  const std::string twoPieces(2 * 256 * 1024, 'y');
  // Dropping 7 bytes shifts the 8-byte pattern against the cuts: offset 262144 falls on 'q' in the
  // full text, but on the last byte of a three-byte character in the shifted one.
  maps.push_back(encodedOf("AAAA", {}, {"a.js", "b.js", "c.js", "d.js"}, {pieces, "", twoPieces, pieces.substr(7)}));
  for (std::size_t m = 0; m < maps.size(); ++m) {
    const std::string expected = plainDocument(maps[m]);
    EXPECT_EQ(writeJsonDocument(maps[m]).view(), expected) << "map " << m;
    EXPECT_EQ(writeJsonDocument(maps[m], inThreads).view(), expected) << "map " << m;
  }
}

// The keys that only some maps have: rangeMappings after mappings, debugId
// after file and before ignoreList; with nullContents, null sources and a
// sourcesContent of one entry per source, null where none is known. In one
// pass and in parts alike.
TEST(JsonDocument, WritesTheKeysOfTheStandardWhereTheyBelong) {
  const std::string big(40000, 'x');
  struct Case {
    const char* what;
    EncodedMap encoded;
    std::string expected;
  };
  std::vector<Case> cases;
  // Takes the map by value, so the caller's map keeps its own setting.
  const auto withNulls = [](EncodedMap encoded) {
    encoded.nullContents = true;
    return encoded;
  };
  {
    EncodedMap encoded = encodedOf("AAAA", {}, {"a.js"}, {});
    encoded.rangeMappings = text("A");
    cases.push_back({"rangeMappings", encoded,
                     R"({"version":3,"mappings":"AAAA","rangeMappings":"A","names":[],"sources":["a.js"],)"
                     R"("sourcesContent":[],"file":null})"});
  }
  {
    EncodedMap encoded = encodedOf("", {}, {}, {});
    encoded.file = text("out.js");
    encoded.debugId = text("85314830-023f-4cf1-a267-535f4e37bb17");
    // The index is written although sources is empty; this case is about key order alone.
    encoded.ignoreList = {0};
    cases.push_back({"debugId between file and ignoreList", encoded,
                     R"({"version":3,"mappings":"","names":[],"sources":[],"sourcesContent":[],"file":"out.js",)"
                     R"("debugId":"85314830-023f-4cf1-a267-535f4e37bb17","ignoreList":[0]})"});
  }
  {
    // Four sources meet three contents, so the last null in the expected text is padding, while
    // the second comes from a null entry. The empty source and the empty content stay "", distinct
    // from null.
    EncodedMap encoded = withNulls(encodedOf("", {}, {"a.js", "", "c.js"}, {"A"}));
    encoded.sources.push_back(Text::null());
    encoded.sourcesContent.push_back(Text::null());
    encoded.sourcesContent.push_back(text(""));
    cases.push_back({"nulls: a null source, contents padded with null, an empty content kept", encoded,
                     R"({"version":3,"mappings":"","names":[],"sources":["a.js","","c.js",null],)"
                     R"("sourcesContent":["A",null,"",null],"file":null})"});
  }
  {
    // The same kind of null entries as above, but with the flag unset they are written as "" and
    // the missing second content is not filled in.
    EncodedMap encoded = encodedOf("", {}, {"a.js"}, {});
    encoded.sources.push_back(Text::null());
    encoded.sourcesContent.push_back(Text::null());
    cases.push_back(
        {"without nullContents, nulls are the empty strings they hold", encoded,
         R"({"version":3,"mappings":"","names":[],"sources":["a.js",""],"sourcesContent":[""],"file":null})"});
  }
  {
    EncodedMap encoded = withNulls(encodedOf("", {}, {"a.js", "b.js", "c.js"}, {big, "", big}));
    // Replaces the empty placeholder, so that a null stands between two contents of 40000 bytes
    // each.
    encoded.sourcesContent[1] = Text::null();
    cases.push_back({"nulls among large contents", encoded,
                     R"({"version":3,"mappings":"","names":[],"sources":["a.js","b.js","c.js"],"sourcesContent":[")" +
                         big + R"(",null,")" + big + R"("],"file":null})"});
  }
  // Padding follows the number of sources, so with none the array stays empty.
  cases.push_back({"nulls: no sources, no contents", withNulls(encodedOf("", {}, {}, {})),
                   R"({"version":3,"mappings":"","names":[],"sources":[],"sourcesContent":[],"file":null})"});
  for (const Case& c : cases) {
    EXPECT_EQ(writeJsonDocument(c.encoded).view(), c.expected) << c.what;
    EXPECT_EQ(writeJsonDocument(c.encoded, inThreads).view(), c.expected) << c.what << ", in parts";
  }
}

}  // namespace
}  // namespace vornik
