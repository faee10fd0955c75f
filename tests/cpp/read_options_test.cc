// The keys that the reader takes as fields only when asked (sourceRoot,
// debugId, rangeMappings), and the sections of an index map, which may not
// overlap.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "format/json/kernels.h"
#include "format/vlq_map.h"

namespace vornik {
namespace {

// Reads `json` with every kernel that this processor runs, which must agree.
Result<VlqMap, ReadError> readEverywhere(const std::string& json, const ReadOptions& options) {
  // One copy serves every kernel, so a difference between two results can only come from the
  // kernels.
  const InputText input = InputText::copyOf(json);
  std::optional<Result<VlqMap, ReadError>> first;
  for (JsonKernel kernel : runnableJsonKernels()) {
    Result<VlqMap, ReadError> read = readVlqMapWith(kernel, input, options);
    if (first) {
      // The first kernel's result is the yardstick for the others. Success and the error message
      // are compared here, but not the fields of the map or the position of the error.
      EXPECT_EQ(read.ok(), first->ok()) << jsonKernelName(kernel);
      if (!read.ok() && !first->ok()) {
        EXPECT_EQ(read.error().message, first->error().message);
      }
    } else {
      first.emplace(std::move(read));
    }
  }
  // This needs at least one runnable kernel, as `first` would otherwise be empty. Callers see the
  // first kernel's result alone, so what they check beyond success and message is checked for that
  // kernel.
  return std::move(*first);
}

// Keeps a field that is not set (nullopt) apart from one set to an empty string, which the cases
// below rely on: `"sourceRoot":""` must give "" and `"sourceRoot":null` must give nullopt.
std::optional<std::string> plain(const std::optional<Text>& text) {
  if (!text) return std::nullopt;
  return std::string(text->view());
}

constexpr ReadOptions kAll{.sourceRoot = true, .debugId = true, .rangeMappings = true};

struct FieldCase {
  const char* what;
  std::string json;
  std::optional<std::string> sourceRoot, debugId, rangeMappings;
};

TEST(ReadOptions, EachKeyIsAFieldWithItsOptionAndDroppedWithout) {
  const std::vector<FieldCase> cases = {
      {"each as a string",
       R"({"mappings":"","sourceRoot":"src/","debugId":"85314830-023f-4cf1-a267-535f4e37bb17",)"
       R"("rangeMappings":"A;B"})",
       "src/", "85314830-023f-4cf1-a267-535f4e37bb17", "A;B"},
      {"an empty string is one", R"({"sourceRoot":"","mappings":"","rangeMappings":""})", "", std::nullopt, ""},
      {"null is no value", R"({"mappings":"","sourceRoot":null,"debugId":null,"rangeMappings":null})", std::nullopt,
       std::nullopt, std::nullopt},
      {"escapes are resolved", R"({"mappings":"","sourceRoot":"\u0073rc"})", "src", std::nullopt, std::nullopt},
      {"an index map's debugId", R"({"debugId":"x","sections":[]})", std::nullopt, "x", std::nullopt},
  };
  // Each text is read twice: with all options, where the fields must match the case, and with
  // none, where the text must still read but leave the fields unset.
  for (const FieldCase& c : cases) {
    Result<VlqMap, ReadError> read = readEverywhere(c.json, kAll);
    ASSERT_TRUE(read.ok()) << c.what << ": " << read.error().message;
    EXPECT_EQ(plain(read.value().sourceRoot), c.sourceRoot) << c.what;
    EXPECT_EQ(plain(read.value().debugId), c.debugId) << c.what;
    EXPECT_EQ(plain(read.value().rangeMappings), c.rangeMappings) << c.what;
    Result<VlqMap, ReadError> without = readEverywhere(c.json, ReadOptions{});
    ASSERT_TRUE(without.ok()) << c.what;
    // The optionals are tested for holding a value, not for their text, so even an empty string
    // kept without its option fails here.
    EXPECT_FALSE(without.value().sourceRoot || without.value().debugId || without.value().rangeMappings) << c.what;
  }
  // Each option reads its own key alone.
  const std::string all = cases[0].json;
  // The first case has all three keys, so an option that let in a neighbour's key would show up in
  // one of these three reads.
  const VlqMap onlyRoot = readEverywhere(all, ReadOptions{.sourceRoot = true}).value();
  EXPECT_TRUE(onlyRoot.sourceRoot && !onlyRoot.debugId && !onlyRoot.rangeMappings);
  const VlqMap onlyId = readEverywhere(all, ReadOptions{.debugId = true}).value();
  EXPECT_TRUE(!onlyId.sourceRoot && onlyId.debugId && !onlyId.rangeMappings);
  const VlqMap onlyRanges = readEverywhere(all, ReadOptions{.rangeMappings = true}).value();
  EXPECT_TRUE(!onlyRanges.sourceRoot && !onlyRanges.debugId && onlyRanges.rangeMappings);
}

struct RefusedCase {
  const char* what;
  std::string json;
  std::string message;
};

// Type and duplicate checks on these keys come with their options. Each text here is refused when
// the keys are fields and reads when they are not, so turning an option on can make a map fail
// that was accepted before. A null counts as an occurrence too: `"debugId":"a"` followed by
// `"debugId":null` is a duplicate.
TEST(ReadOptions, AKeyReadAsAFieldIsCheckedAsOne) {
  const std::vector<RefusedCase> cases = {
      {"a number", R"({"mappings":"","sourceRoot":5})", "invalid type: integer `5`, expected a string"},
      {"an array", R"({"mappings":"","debugId":["x"]})", "invalid type: sequence, expected a string"},
      {"a boolean", R"({"mappings":"","rangeMappings":true})", "invalid type: boolean `true`, expected a string"},
      {"given twice", R"({"mappings":"","debugId":"a","debugId":"b"})", "duplicate field `debugId`"},
      {"given twice in an index map", R"({"debugId":"a","sections":[],"debugId":null})", "duplicate field `debugId`"},
  };
  for (const RefusedCase& c : cases) {
    Result<VlqMap, ReadError> read = readEverywhere(c.json, kAll);
    ASSERT_FALSE(read.ok()) << c.what;
    EXPECT_EQ(read.error().message, c.message) << c.what;
    EXPECT_TRUE(readEverywhere(c.json, ReadOptions{}).ok()) << c.what << ": without the options a key like any other";
  }
}

// ECMA-426: the sections are sorted by their offsets and do not overlap: a
// section may not start at or before the last segment of those before it
// (the conformance case indexMapInvalidOverlap holds two sections at 0:0).
struct SectionsCase {
  const char* what;
  std::vector<std::string> sections;                  // each "offset line, column, map"
  std::optional<std::string> message = std::nullopt;  // none: read
  // Counts from 0 and is used only when there is a message.
  std::size_t refused = 0;                            // the section the error points at
};

// `map` is pasted in as raw JSON, so it has to be a complete value already.
std::string section(std::uint32_t line, std::uint32_t column, const std::string& map) {
  return R"({"offset":{"line":)" + std::to_string(line) + R"(,"column":)" + std::to_string(column) + R"(},"map":)" +
         map + "}";
}
// `extra` goes in right after the sources array, so it must bring its own leading comma, as in
// `,"lineOffset":3`.
std::string mapOf(const std::string& mappings, const std::string& extra = "") {
  return R"({"mappings":")" + mappings + R"(","sources":["a.js"])" + extra + "}";
}
// Both arguments have the form "line, column n": first where the refused section starts, then the
// last segment found before it.
std::string overlap(const char* start, const char* segment) {
  return std::string("the sections overlap: this one starts at generated line ") + start +
         ", and the sections before it have a segment at generated line " + segment;
}

// Each section's start is held against the last segment of all the sections before it, and must
// lie strictly after it. An empty section adds no segment, so another may start at the same place,
// yet its own start is checked like any other. Mappings that do not decode give no position to
// compare with, so the section after them passes.
TEST(IndexMap, SectionsThatOverlapAreRefusedWhereTheyStart) {
  // Positions follow from the VLQ digits: C is 1, E is 2 and K is 5. So `AAAA,KAAK` at 0:0 ends
  // with a segment at column 5: a start at column 3 is refused and one at 6 reads.
  // `AAAA,EAAE;CAAA` at 1:4 has segments at 1:4 and 1:6, then at 2:1, because the column offset
  // applies to the section's first line only. A start at 2:1 is therefore refused and one at 2:2
  // reads.
  const std::vector<SectionsCase> cases = {
      {"two sections at 0:0, each with a segment there",
       {section(0, 0, mapOf("AAAA")), section(0, 0, mapOf("AAAA"))},
       overlap("0, column 0", "0, column 0"),
       1},
      {"a section inside the lines of the one before",
       {section(0, 0, mapOf("AAAA;;AAAA")), section(1, 5, mapOf("AAAA"))},
       overlap("1, column 5", "2, column 0"),
       1},
      {"a section before the last column of the one before",
       {section(0, 0, mapOf("AAAA,KAAK")), section(0, 3, mapOf("AAAA"))},
       overlap("0, column 3", "0, column 5"),
       1},
      {"a section just after the last segment before it",
       {section(0, 0, mapOf("AAAA,KAAK")), section(0, 6, mapOf("A"))}},
      {"a one-field segment counts as well",
       {section(0, 0, mapOf("AAAA,K")), section(0, 5, mapOf("AAAA"))},
       overlap("0, column 5", "0, column 5"),
       1},
      {"a section's first line moves by its column, the lines after it do not",
       {section(1, 4, mapOf("AAAA,EAAE;CAAA")), section(2, 1, mapOf("AAAA"))},
       overlap("2, column 1", "2, column 1"),
       1},
      {"... and one after its last segment reads",
       {section(1, 4, mapOf("AAAA,EAAE;CAAA")), section(2, 2, mapOf("AAAA"))}},
      {"a section's own lineOffset moves its segments",
       {section(0, 0, mapOf("AAAA", R"(,"lineOffset":3)")), section(2, 0, mapOf("AAAA"))},
       overlap("2, column 0", "3, column 0"),
       1},
      {"an empty section inside the one before",
       {section(0, 0, mapOf("AAAA;;AAAA")), section(1, 0, mapOf("")), section(4, 0, mapOf("AAAA"))},
       overlap("1, column 0", "2, column 0"),
       1},
      {"after an empty section, the segments before it still count",
       {section(0, 0, mapOf("AAAA;;AAAA")), section(3, 0, mapOf("")), section(3, 0, mapOf("AAAA"))}},
      {"and a later section is checked against them",
       {section(0, 0, mapOf("AAAA;;AAAA")), section(2, 1, mapOf("")), section(2, 1, mapOf("AAAA")),
        section(2, 1, mapOf("AAAA"))},
       overlap("2, column 1", "2, column 1"),
       3},
      {"a section whose mappings do not read is left to decoding",
       {section(0, 0, mapOf("AA!A;;;;")), section(0, 0, mapOf("AAAA"))}},
  };
  for (const SectionsCase& c : cases) {
    std::string json = R"({"version":3,"sections":[)";
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < c.sections.size(); ++i) {
      if (i != 0) json += ",";
      // Taken after the comma and before the section is added, so it is the byte offset of the
      // section's opening brace.
      starts.push_back(json.size());
      json += c.sections[i];
    }
    json += "]}";
    Result<VlqMap, ReadError> read = readEverywhere(json, ReadOptions{});
    if (!c.message) {
      EXPECT_TRUE(read.ok()) << c.what << ": " << (read.ok() ? "" : read.error().message);
      continue;
    }
    ASSERT_FALSE(read.ok()) << c.what;
    EXPECT_EQ(read.error().message, *c.message) << c.what;
    EXPECT_EQ(read.error().line, 1u) << c.what;
    EXPECT_EQ(read.error().column, starts[c.refused] + 1) << c.what << ": at the section";
  }
}

}  // namespace
}  // namespace vornik
