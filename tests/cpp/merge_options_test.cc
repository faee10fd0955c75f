// What the merge options change, on small chains whose documents are worked
// out by hand, and the index maps that every merge reads.
#include "merge/merge_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/document_writer.h"
#include "format/encoded_map.h"
#include "merge/map_chain.h"
#include "merge_texts.h"
#include "model/unreferenced.h"

namespace vornik {
namespace {

// What one merge gave, in a form a test can compare directly. On failure `document` holds the
// message and `error` the fields behind it; on success `error` is empty. Warnings are filled in
// both cases, so a test that expects success should check `error` rather than look at the text of
// `document`.
struct Outcome {
  std::string document;  // or the error's message
  std::vector<MergeWarning> warnings;
  std::optional<MapError> error;
};

// Runs a whole merge as a caller would: the texts go into a chain, the chain is merged, and the
// result is encoded and written as JSON. Texts are given last step first, and their position here
// is the input number that errors and warnings report. The defaults are no options and a default
// Parallelism.
Outcome merge(const std::vector<std::string>& texts, const MergeOptions& options = {},
              const Parallelism& parallelism = Parallelism()) {
  MapChain chain(parallelism, options);
  chain.expect(texts.size());
  for (const std::string& text : texts) chain.add(InputText::copyOf(text));
  // Collects the warnings while the merge runs. It is passed by pointer and must outlive the call,
  // and it is read on the failure path as well as on success.
  testing_support::TableCalls calls;
  Result<MergedMap, MapError> merged = chain.merge(&calls);
  if (!merged) return Outcome{mapErrorMessage(merged.error()), calls.warnings, merged.error()};
  // encodeMappings is given only the map, so the ignore list, the debug id and the null contents,
  // which lie beside the map in the merged result, have to be set on the encoded form by hand.
  // Without these three assignments the document would be written without them, whatever the
  // options asked for.
  EncodedMap encoded = encodeMappings(merged.value().map);
  encoded.ignoreList = merged.value().ignoreList;
  encoded.debugId = merged.value().debugId;
  encoded.nullContents = merged.value().nullContents;
  // The text is copied into a string because the object that writeJsonDocument returns is a
  // temporary that ends with this statement.
  return Outcome{std::string(writeJsonDocument(encoded).view()), calls.warnings, std::nullopt};
}

// Builds the expected document for cases without contents. `names` and `sources` are pasted in as
// raw JSON list items, so they carry their own quotes and commas, and an empty string gives an
// empty list. `tail` goes after the "file" key and must start with a comma. The comparison is of
// whole strings, so the key order here has to match the writer's exactly.
std::string document(const char* mappings, const char* names, const char* sources, const char* tail = "") {
  return std::string(R"({"version":3,"mappings":")") + mappings + R"(","names":[)" + names + R"(],"sources":[)" +
         sources + R"(],"sourcesContent":[],"file":null)" + tail + "}";
}

// Element 0 names its segment, element 1 (the first step) maps it without a name.
const std::string kLaterNamed = R"({"mappings":"AAAAA","sources":["b.js"],"names":["later"]})";
// The segment has four fields, so it names nothing although the table holds "x". That leaves room
// for the later map's name under keepNames, and makes "x" an entry that dropUnreferenced removes.
const std::string kEarlierBare = R"({"mappings":"AAAA","sources":["a.ts"],"names":["x"]})";
// The fifth field points at name 0, "orig", so both steps offer a name for the same segment when
// this follows kLaterNamed.
const std::string kEarlierNamed = R"({"mappings":"AAAAA","sources":["a.ts"],"names":["orig"]})";

// One merge and the exact text it must give. `expected` is compared with the whole document, so a
// case also pins down the tables and keys that its option should leave alone.
struct OptionsCase {
  const char* what;
  std::vector<std::string> texts;
  MergeOptions options;
  std::string expected;
};
// GoogleTest finds this by argument-dependent lookup and prints the label for a failing case,
// instead of dumping the bytes of the struct.
void PrintTo(const OptionsCase& c, std::ostream* os) { *os << c.what; }

// Instantiated below under two prefixes, which must differ for one fixture. The prefix becomes
// part of the suite name, as in Options/MergeWithOptions, so the plain TESTs that use the bare
// name MergeWithOptions do not clash with this fixture.
class MergeWithOptions : public testing::TestWithParam<OptionsCase> {};

// Each case is merged twice, with the default Parallelism and with that of the process, and both
// must give the same document. A failure marked "on the pool" alone points at the parallel path
// rather than at the option.
TEST_P(MergeWithOptions, GivesTheDocument) {
  const OptionsCase& c = GetParam();
  EXPECT_EQ(merge(c.texts, c.options).document, c.expected);
  EXPECT_EQ(merge(c.texts, c.options, Parallelism::process()).document, c.expected) << "on the pool";
}

// Each constant sets only the options it names and leaves the others at their defaults, so a
// difference from the default document comes from those options.
const MergeOptions kKeep{.keepNames = true};
const MergeOptions kDrop{.dropUnreferenced = true};
const MergeOptions kKeepAndDrop{.keepNames = true, .dropUnreferenced = true};
const MergeOptions kIgnore{.ignoreList = true};
const MergeOptions kIgnoreAndDrop{.dropUnreferenced = true, .ignoreList = true};

// A chain of three whose first step has two sources: lib.ts at column 0 of
// out1.js, app.ts at column 10.
const std::string kFirst = R"({"mappings":"AAAA,UCAA","sources":["lib.ts","app.ts"],"names":[]})";
// Column 5 leads to column 10 of out1.js (K is +5, U is +10), which is where kFirst switches to
// app.ts. Column 0 leads to column 0, which is lib.ts. The middle map therefore reaches both
// sources of the first step.
const std::string kMiddle = R"({"mappings":"AAAA,KAAU","sources":["out1.js"],"names":[]})";
std::string lastStep(const char* extra) {
  return std::string(R"({"mappings":"AAAA","sources":["out2.js"],"names":[])") + extra + "}";
}

// Expected mappings are relative, so a table that changes shows up as another digit. By default
// b.js stays as source 0 and a.ts is source 1, giving ACAA; with b.js dropped, a.ts becomes 0,
// giving AAAA. In the first index map the segment before q.js ends at original 1:5, so q.js 0:0 at
// column 3 is GCDL: column +3, source +1, line -1, column -5. In the ignore list case [0,2],
// out2.js is listed itself and lib.ts is reached through it, while out1.js and app.ts stay out.
INSTANTIATE_TEST_SUITE_P(
    Options, MergeWithOptions,
    testing::Values(
        OptionsCase{"defaults: the later map's name is lost",
                    {kLaterNamed, kEarlierBare},
                    {},
                    document("ACAA", R"("later","x")", R"("b.js","a.ts")")},
        OptionsCase{"keepNames keeps it",
                    {kLaterNamed, kEarlierBare},
                    kKeep,
                    document("ACAAA", R"("later","x")", R"("b.js","a.ts")")},
        OptionsCase{"keepNames: the earlier map's name still wins",
                    {kLaterNamed, kEarlierNamed},
                    kKeep,
                    document("ACAAC", R"("later","orig")", R"("b.js","a.ts")")},
        OptionsCase{"dropUnreferenced leaves the tables to what segments name",
                    {kLaterNamed, kEarlierBare},
                    kDrop,
                    document("AAAA", "", R"("a.ts")")},
        OptionsCase{"both", {kLaterNamed, kEarlierBare}, kKeepAndDrop, document("AAAAA", R"("later")", R"("a.ts")")},
        OptionsCase{
            "dropUnreferenced keeps the content of a source it keeps",
            {R"({"mappings":"A;ACAA","sources":["x.js","y.js"],"sourcesContent":["X","Y"],"names":["n"]})"},
            kDrop,
            R"({"version":3,"mappings":"A;AAAA","names":[],"sources":["y.js"],"sourcesContent":["Y"],"file":null})"},
        OptionsCase{"without the option an ignore list is dropped unread",
                    {R"({"mappings":"AAAA","sources":["a.js"],"ignoreList":[7]})"},
                    {},
                    document("AAAA", "", R"("a.js")")},
        OptionsCase{"an ignore list of one map",
                    {R"({"mappings":"AAAA;ACAA","sources":["a.js","b.js"],"ignoreList":[1]})"},
                    kIgnore,
                    document("AAAA;ACAA", "", R"("a.js","b.js")", R"(,"ignoreList":[1])")},
        OptionsCase{"the older key",
                    {R"({"mappings":"AAAA","sources":["a.js"],"x_google_ignoreList":[0]})"},
                    kIgnore,
                    document("AAAA", "", R"("a.js")", R"(,"ignoreList":[0])")},
        OptionsCase{"ignoreList wins over the older key",
                    {R"({"mappings":"AAAA","sources":["a.js"],"ignoreList":[],"x_google_ignoreList":[0]})"},
                    kIgnore,
                    document("AAAA", "", R"("a.js")")},
        OptionsCase{"an ignored source of the last step leads to the first step's lib.ts only",
                    {lastStep(R"(,"ignoreList":[0])"), kMiddle, kFirst},
                    kIgnore,
                    document("AEAA", "", R"("out2.js","out1.js","lib.ts","app.ts")", R"(,"ignoreList":[0,2])")},
        OptionsCase{"and with the unreferenced dropped",
                    {lastStep(R"(,"ignoreList":[0])"), kMiddle, kFirst},
                    kIgnoreAndDrop,
                    document("AAAA", "", R"("lib.ts")", R"(,"ignoreList":[0])")},
        OptionsCase{"an ignored source of the middle step leads to both",
                    {lastStep(""), R"({"mappings":"AAAA,KAAU","sources":["out1.js"],"ignoreList":[0]})", kFirst},
                    kIgnoreAndDrop,
                    document("AAAA", "", R"("lib.ts")", R"(,"ignoreList":[0])")},
        OptionsCase{"index map: a section moves by its offset (q.js 0:0 at 1:3), its first line by the column too",
                    {R"({"version":3,"sections":[
                        {"offset":{"line":0,"column":0},"map":{"mappings":"AAAA,KAAK;AACA","sources":["p.js"]}},
                        {"offset":{"line":1,"column":3},"map":{"mappings":"AAAA","sources":["q.js"]}}]})"},
                    {},
                    document("AAAA,KAAK;AACA,GCDL", "", R"("p.js","q.js")")},
        OptionsCase{"index map: a section may start just after the last segment of the one before",
                    {R"({"sections":[
                        {"offset":{"line":0,"column":0},"map":{"mappings":"AAAA,KAAK","sources":["p.js"]}},
                        {"offset":{"line":0,"column":6},"map":{"mappings":"AAAA","sources":["q.js"]}}]})"},
                    {},
                    document("AAAA,KAAK,CCAL", "", R"("p.js","q.js")")},
        OptionsCase{"index map in a chain, with an ignore list in a section",
                    {R"({"sections":[{"offset":{"line":0,"column":0},
                        "map":{"mappings":"AAAA","sources":["out1.js"],"ignoreList":[0]}}]})",
                     kFirst},
                    kIgnoreAndDrop,
                    document("AAAA", "", R"("lib.ts")", R"(,"ignoreList":[0])")}));

// An entry past the sources of its map is dropped: the rest of the list
// applies, and with the checks a warning tells the first and how many.
TEST(MergeWithOptions, AStaleIgnoreListEntryIsDroppedWithAWarning) {
  // Input 1 has one source, so of [3,0,5] only 0 is valid. In the merged table a.ts comes after
  // b.js, which turns that entry into 1.
  const std::vector<std::string> texts{kLaterNamed, R"({"mappings":"AAAA","sources":["a.ts"],"ignoreList":[3,0,5]})"};
  const Outcome outcome = merge(texts, MergeOptions{.ignoreList = true, .warnings = true});
  ASSERT_FALSE(outcome.error);
  EXPECT_EQ(outcome.document, document("ACAA", R"("later")", R"("b.js","a.ts")", R"(,"ignoreList":[1])"));
  // The third value is the number of sources the input has, which the message quotes as the bound.
  // `value` is the first entry dropped and `count` is the number dropped in all: 3 and 5 make two.
  MergeWarning stale{MergeWarningKind::StaleIgnoreList, 1, 1};
  stale.value = 3;
  stale.count = 2;
  EXPECT_EQ(outcome.warnings, std::vector<MergeWarning>{stale});
  // The message gives the first entry and then the rest as "more", so a count of 2 reads as "1
  // more".
  EXPECT_EQ(mergeWarningMessage(stale),
            "input map 1 lists ignoreList entry 3 (and 1 more), not below its 1 sources: the entry is dropped");
  EXPECT_EQ(merge(texts, kIgnore).document, outcome.document) << "the same document without the checks";
}

// A LargePosition warning for the result's first segment with a value of
// 2^31 or more; the document is the same with the checks and without.
TEST(MergeWarnings, TellOfTheFirstPositionOf2To31OrMore) {
  // Builds the expected warning. `line` and `column` are the generated position of the first such
  // segment in the result, `field` and `value` tell which of its numbers is large, and `count` is
  // how many segments are affected.
  const auto large = [](std::size_t input, std::uint32_t line, std::uint32_t column, SegmentField field,
                        std::uint32_t value, std::size_t count) {
    MergeWarning warning{MergeWarningKind::LargePosition, input};
    warning.line = line;
    warning.column = column;
    warning.field = field;
    warning.value = value;
    warning.count = count;
    return warning;
  };
  struct Case {
    const char* what;
    std::vector<std::string> texts;
    std::vector<MergeWarning> expected;
  };
  // A map's columnOffset moves both of its lines, so the first case counts 2. In the VLQ of the
  // third case, six g digits carry only zero bits and E adds 4 * 2^30 = 2^32; the lowest bit is
  // the sign, which leaves 2^31. In the same way +/////H gives 2^32 - 1 and +/////D gives 2^31 -
  // 1. The last case puts both its columns and lines at or below 2^31 - 1, just under the limit,
  // and expects no warning.
  const std::vector<Case> cases = {
      {"a column offset of 2^31",
       {R"({"mappings":"AAAA;AAAA","sources":["a.js"],"columnOffset":2147483648})"},
       {large(0, 0, 2147483648u, SegmentField::GeneratedColumn, 2147483648u, 2)}},
      {"a section of an index map at column 2^31 + 5",
       {R"({"sections":[{"offset":{"line":1,"column":2147483653},"map":{"mappings":"AAAA","sources":["a.js"]}}]})"},
       {large(0, 1, 2147483653u, SegmentField::GeneratedColumn, 2147483653u, 1)}},
      {"an original column of 2^31 from the last input",
       {kLaterNamed, R"({"mappings":"AAAggggggE","sources":["a.ts"]})"},
       {large(1, 0, 0, SegmentField::OriginalColumn, 2147483648u, 1)}},
      {"an original line of 2^32 - 1",
       {R"({"mappings":"AA+/////HA","sources":["a.ts"]})"},
       {large(0, 0, 0, SegmentField::OriginalLine, 4294967295u, 1)}},
      {"values of 2^31 - 1", {R"({"mappings":"AA+/////DA","sources":["a.ts"],"columnOffset":2147483647})"}, {}},
  };
  // The second check holds the option to reporting only: turning warnings on must not alter the
  // document, even where a value is large.
  for (const Case& c : cases) {
    const Outcome checked = merge(c.texts, MergeOptions{.warnings = true});
    EXPECT_EQ(checked.warnings, c.expected) << c.what;
    EXPECT_EQ(checked.document, merge(c.texts).document) << c.what;
  }
  EXPECT_EQ(mergeWarningMessage(large(0, 3, 2147483648u, SegmentField::GeneratedColumn, 2147483648u, 1)),
            "input map 0 gives a segment at generated line 3 column 2147483648: a column or line of 2^31 or more is "
            "written as a VLQ that other source map readers decode as another number");
}

const MergeOptions kSourceRoot{.sourceRoot = true};
const MergeOptions kKeepPaths{.keepPaths = true};
const MergeOptions kRootAndPaths{.sourceRoot = true, .keepPaths = true};
const MergeOptions kNulls{.nullContents = true};
const MergeOptions kDebugId{.carryDebugId = true};
const MergeOptions kRanges{.rangeMappings = true};
// Leaves keepNames, ignoreList and warnings at their defaults. The input it is used with has no
// names and no ignore list.
const MergeOptions kEveryOne{.dropUnreferenced = true,
                             .sourceRoot = true,
                             .keepPaths = true,
                             .nullContents = true,
                             .carryDebugId = true,
                             .rangeMappings = true};

// A map whose sources have a root, an absolute path, a URL and a null,
// with a content for the first and a null one for the second; its last
// segment is a range.
const std::string kStandardFields =
    R"({"mappings":"AAAA,CCAA,CCAA,CCAA","sources":["a.ts","/abs/b.ts","webpack://app/./c.ts",null],)"
    R"("sourcesContent":["A",null],"sourceRoot":"src","debugId":"85314830-023f-4cf1-a267-535f4e37bb17",)"
    R"("rangeMappings":"D","names":[]})";
// The counterpart of document() for kStandardFields: four segments, each one column and one source
// after the last, which no case here changes. `ranges` goes between the mappings and the names and
// must end with a comma, while `extra` goes at the end and must start with one.
std::string standardDocument(const char* sources, const char* contents, const char* extra = "",
                             const char* ranges = "") {
  return std::string(R"({"version":3,"mappings":"AAAA,CCAA,CCAA,CCAA",)") + ranges + R"("names":[],"sources":[)" +
         sources + R"(],"sourcesContent":[)" + contents + R"(],"file":null)" + extra + "}";
}

// By default the null source and the null content are both written as "", and sources past the end
// of the content list get no entry; nullContents writes null for each of them instead. With
// sourceRoot and keepPaths together the result equals that of sourceRoot alone: once "src/" is in
// front, "/abs/b.ts" no longer starts with a slash and the webpack URL is no longer a URL at the
// start, so its "./" stays.
INSTANTIATE_TEST_SUITE_P(
    Standard, MergeWithOptions,
    testing::Values(
        OptionsCase{"without the options every field is read past",
                    {kStandardFields},
                    {},
                    standardDocument(R"("a.ts","abs/b.ts","webpack://app/./c.ts","")", R"("A","")")},
        OptionsCase{"sourceRoot joins the root to each source but the null one",
                    {kStandardFields},
                    kSourceRoot,
                    standardDocument(R"("src/a.ts","src/abs/b.ts","src/webpack://app/./c.ts","")", R"("A","")")},
        OptionsCase{"keepPaths keeps the absolute path's slash and resolves the URL",
                    {kStandardFields},
                    kKeepPaths,
                    standardDocument(R"("a.ts","/abs/b.ts","webpack://app/c.ts","")", R"("A","")")},
        OptionsCase{"sourceRoot, then keepPaths",
                    {kStandardFields},
                    kRootAndPaths,
                    standardDocument(R"("src/a.ts","src/abs/b.ts","src/webpack://app/./c.ts","")", R"("A","")")},
        OptionsCase{"nullContents: a content per source, the null source null",
                    {kStandardFields},
                    kNulls,
                    standardDocument(R"("a.ts","abs/b.ts","webpack://app/./c.ts",null)", R"("A",null,null,null)")},
        OptionsCase{"debugId carried from element 0",
                    {kStandardFields},
                    kDebugId,
                    standardDocument(R"("a.ts","abs/b.ts","webpack://app/./c.ts","")", R"("A","")",
                                     R"(,"debugId":"85314830-023f-4cf1-a267-535f4e37bb17")")},
        OptionsCase{"debugId of element 1 is not carried",
                    {lastStep(""), R"({"mappings":"AAAA","sources":["a.ts"],"debugId":"x"})"},
                    kDebugId,
                    document("ACAA", "", R"("out2.js","a.ts")")},
        OptionsCase{"rangeMappings: the range segment stays one",
                    {kStandardFields},
                    kRanges,
                    standardDocument(R"("a.ts","abs/b.ts","webpack://app/./c.ts","")", R"("A","")", "",
                                     R"("rangeMappings":"D",)")},
        OptionsCase{
            "every one at once",
            {kStandardFields},
            kEveryOne,
            standardDocument(R"("src/a.ts","src/abs/b.ts","src/webpack://app/./c.ts",null)", R"("A",null,null,null)",
                             R"(,"debugId":"85314830-023f-4cf1-a267-535f4e37bb17")", R"("rangeMappings":"D",)")}));

// Checks that a fault is placed within the section's own mappings text and not within the merged
// lines.
TEST(MergeWithOptions, AFaultInASectionNamesTheInputAndTheSection) {
  const Outcome outcome = merge({kLaterNamed, R"({"sections":[
      {"offset":{"line":0,"column":0},"map":{"mappings":"AAAA","sources":["p.js"]}},
      {"offset":{"line":2,"column":0},"map":{"mappings":"AAAA;AA!A","sources":["q.js"]}}]})"});
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.document, "[Vornik-SourceMap] Internal SourceMap Error");
  EXPECT_EQ(outcome.error->input, 1u);
  ASSERT_TRUE(outcome.error->mappingsFault);
  EXPECT_EQ(*outcome.error->mappingsFault,
            (MappingsFault{ModelErrorKind::VlqInvalidDigit, MappingsPosition{7, 1}, std::size_t{1}}));
}

// One chain and the full list of warnings it must give, in order. An empty list states that the
// chain must pass without any.
struct WarningCase {
  const char* what;
  std::vector<std::string> texts;
  std::vector<MergeWarning> expected;
};
void PrintTo(const WarningCase& c, std::ostream* os) { *os << c.what; }

class MergeWarnings : public testing::TestWithParam<WarningCase> {};

// Runs the chain with the checks and then without them. The second run shows that warnings are
// made only on request, also for the chains that would give some.
TEST_P(MergeWarnings, AreTheExpectedOnes) {
  const WarningCase& c = GetParam();
  EXPECT_EQ(merge(c.texts, MergeOptions{.warnings = true}).warnings, c.expected);
  EXPECT_TRUE(merge(c.texts).warnings.empty()) << "no checks without the option";
}

const std::string kTwoSources = R"({"mappings":"AAAA;ACAA","sources":["x.js","y.js"]})";
// Four lines leading to lines 0 and 1 of x.js and 1 and 2 of y.js; one line
// leading to lines 0 to 3 of its input.
const std::string kFourLinesOfTwoSources = R"({"mappings":"AAAA;AACA;ACAA;AACA","sources":["x.js","y.js"]})";
const std::string kOneLineOfFour = R"({"mappings":"AAAA,EACA,EACA,EACA","sources":["bundle.js"]})";

INSTANTIATE_TEST_SUITE_P(
    Cases, MergeWarnings,
    testing::Values(
        WarningCase{"a chain in order", {kLaterNamed, kEarlierBare}, {}},
        WarningCase{"several sources before the last map",
                    {kTwoSources, kTwoSources, kEarlierBare},
                    {MergeWarning{MergeWarningKind::SeveralSources, 0, 2},
                     MergeWarning{MergeWarningKind::SeveralSources, 1, 2}}},
        WarningCase{"several sources in the last map are as they should be", {kLaterNamed, kTwoSources}, {}},
        WarningCase{"one map alone never is in the wrong order", {kLaterNamed}, {}},
        WarningCase{"maps in the wrong order: line 5 of b.js is not in the map of b.js",
                    {R"({"mappings":"AAKA","sources":["b.js"]})", kEarlierBare},
                    {MergeWarning{MergeWarningKind::WrongOrder, std::nullopt, 0}}},
        WarningCase{
            "a bundle's map before the one-line map of the step after it, whose four lines "
            "of its input fit the bundle's output: the order is wrong though one segment resolves",
            {kFourLinesOfTwoSources, kOneLineOfFour},
            {MergeWarning{MergeWarningKind::SeveralSources, 0, 2},
             MergeWarning{.kind = MergeWarningKind::WrongOrder, .input = std::nullopt, .value = 1, .count = 4}}},
        WarningCase{"the same two maps in their order", {kOneLineOfFour, kFourLinesOfTwoSources}, {}}));

// Pins the wording and the numbers put into it: for SeveralSources, input 2 with 3 sources also
// has to name input 3, the map its segments are looked up in.
TEST(MergeWarnings, SayWhatIsWrongNamingTheInput) {
  EXPECT_EQ(mergeWarningMessage(MergeWarning{MergeWarningKind::SeveralSources, 2, 3}),
            "input map 2 lists 3 sources but is not the last map given, so each of its segments is looked up in input "
            "map 3 whatever source it names, and the segments of the other sources come out wrong; to merge each "
            "source's map in its place, pass them through the `load` option (or use `vornik-sourcemap chain`, or "
            "mergeFromFile of vornik-sourcemap/files, which find them on disk)");
  // Compares the characters of the code, not the pointers.
  EXPECT_STREQ(mergeWarningCode(MergeWarningKind::WrongOrder), "WrongOrder");
  EXPECT_EQ(mergeWarningMessage(
                MergeWarning{.kind = MergeWarningKind::WrongOrder, .input = std::nullopt, .value = 1, .count = 4}),
            "only 1 of the 4 segments of input map 0 with an original position keep one in the merged map, and input "
            "map 1 fits before input map 0 rather than after it: are the maps in the wrong order? They go last step "
            "first: the map of the final output, then the map of each step before it, the first step's map last");
}

// Calls dropUnreferenced on a map built by hand, to check the table of new indices it returns as
// well as the changes to the map.
TEST(DropUnreferenced, RenumbersTheSourcesItKeeps) {
  SourceMap map;
  for (const char* path : {"a.js", "b.js", "c.js"}) internSource(map, Text::copyOf(path));
  internName(map, Text::copyOf("unused"));
  internName(map, Text::copyOf("used"));
  // Uses source 2 and name 1, so both must be renumbered when b.js and "unused" go. The next
  // segment uses source 0 and has no name.
  map.appendSegment(0, Segment::mapped(0, 2, 0, 0, 1));
  map.appendSegment(0, Segment::mapped(4, 0, 1, 0));
  // Maps each old source index to its new one, with kNoIndex for a dropped source. Kept sources
  // stay in table order and not in order of first use: c.js is named first by the segments, yet
  // a.js keeps 0 and c.js moves from 2 to 1.
  EXPECT_EQ(dropUnreferenced(map), (std::vector<std::uint32_t>{0, kNoIndex, 1}));
  ASSERT_EQ(map.sources.size(), 2u);
  EXPECT_EQ(map.sources[1].view(), "c.js");
  ASSERT_EQ(map.names.size(), 1u);
  // The segment is rewritten along with the tables: source 2 is now 1 and name 1 is now 0, while
  // its positions stay the same.
  EXPECT_EQ(map.segments(0)[0], Segment::mapped(0, 1, 0, 0, 0));
}

}  // namespace
}  // namespace vornik
