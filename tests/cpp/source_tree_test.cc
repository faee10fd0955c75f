// Trees: the sources of a merged chain replaced by their own maps, loaded
// level by level.
#include "merge/map_chain.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "format/document_writer.h"
#include "format/encoded_map.h"
#include "merge_texts.h"
#include "model/source_path.h"

namespace vornik {
namespace {

// One row: `path`, as written in the map of `importer`, has to resolve to `resolved`.
struct ResolveCase {
  const char* importer;
  const char* path;
  const char* resolved;
};

TEST(ResolveAgainst, JoinsToTheImportersDirectory) {
  // The importer's file name is dropped and the path joined to what is left: "tsc" plus
  // "../src/money.ts" gives "src/money.ts". A ".." takes off a named component but not another
  // "..", so "../x.js" with "../y.ts" gives "../../y.ts". Absolute paths and URLs ignore the
  // importer, and an empty path stays empty instead of becoming the directory.
  const std::vector<ResolveCase> cases = {
      {"tsc/money.js", "../src/money.ts", "src/money.ts"},
      {"a/b.js", "c.ts", "a/c.ts"},
      {"a/b.js", "./c/../d.ts", "a/d.ts"},
      {"x.js", "../y.ts", "../y.ts"},
      {"../x.js", "../y.ts", "../../y.ts"},
      {"a/b.js", "/abs/c.ts", "/abs/c.ts"},
      {"a/b.js", "file:///abs/c.ts", "file:///abs/c.ts"},
      {"a/b.js", "webpack://app/c.ts", "webpack://app/c.ts"},
      {"a\\b.js", "c\\d.ts", "a/c/d.ts"},
      {"a/b.js", "", ""},
  };
  for (const ResolveCase& c : cases) {
    EXPECT_EQ(resolveAgainst(c.importer, c.path), c.resolved) << c.importer << " + " << c.path;
    // The third argument is keepPaths. It makes no difference for these rows, as none has an
    // absolute importer.
    EXPECT_EQ(resolveAgainst(c.importer, c.path, true), c.resolved) << c.importer << " + " << c.path << ", kept";
  }
}

// Under an importer that is a URL, a relative source is a URL reference: the
// importer's scheme and host stay (a join of components would leave
// "webpack:/app"). With keepPaths an absolute importer keeps its root.
TEST(ResolveAgainst, JoinsUnderAUrlAsAUrlAndUnderAnAbsolutePathWhenPathsAreKept) {
  const std::vector<ResolveCase> urls = {
      {"webpack://app/src/a.js", "../b.ts", "webpack://app/b.ts"},
      {"webpack://app/./src/a.js", "../b.ts", "webpack://app/b.ts"},
      {"webpack://app/src/a.js", "b.ts", "webpack://app/src/b.ts"},
      {"webpack:///src/a.js", "./b.ts", "webpack:///src/b.ts"},
      {"webpack://app/a.js", "../../b.ts", "webpack://app/b.ts"},
      {"webpack://app/src/a.js", "/abs/b.ts", "/abs/b.ts"},
      {"webpack://app/src/a.js", "other://x/b.ts", "other://x/b.ts"},
  };
  for (const ResolveCase& c : urls) {
    EXPECT_EQ(resolveAgainst(c.importer, c.path), c.resolved) << c.importer << " + " << c.path;
    EXPECT_EQ(resolveAgainst(c.importer, c.path, true), c.resolved) << c.importer << " + " << c.path << ", kept";
  }
  const std::vector<ResolveCase> kept = {
      {"/home/u/tsc/a.js", "../src/a.ts", "/home/u/src/a.ts"},
      {"/a.js", "../../b.ts", "/b.ts"},
      {"//server/x/a.js", "b.ts", "//server/x/b.ts"},
      {"C:/x/a.js", "..\\b.ts", "C:/b.ts"},
      {"file:///home/u/tsc/a.js", "../src/a.ts", "file:///home/u/src/a.ts"},
      {"tsc/a.js", "../../x.ts", "../x.ts"},
  };
  for (const ResolveCase& c : kept) {
    EXPECT_EQ(resolveAgainst(c.importer, c.path, true), c.resolved) << c.importer << " + " << c.path;
  }
  // The same pair as the first kept row, but in the stored form the leading slash is lost.
  EXPECT_EQ(resolveAgainst("/home/u/tsc/a.js", "../src/a.ts"), "home/u/src/a.ts") << "without keepPaths";
}

// What one tree merge gave, in a shape the tests can compare: the written document or the failure,
// along with the requests made on the way.
struct Loaded {
  std::string document;                // or the error's message
  std::vector<SourceRequest> offered;  // in the order offered
  // Set only when the merge failed; then `document` holds its message, so tests assert on this
  // before reading its fields.
  std::optional<MapError> error;
};

// Merges `chain` and then the tree that `maps` (path -> text) gives.
Loaded mergeTree(const std::vector<std::string>& chain, const std::map<std::string, std::string>& maps,
                 MergeOptions options = {}, const Parallelism& parallelism = Parallelism()) {
  // Options are taken by value, so this sets tree mode for the merge at hand and callers need to
  // name only the options they test.
  options.tree = true;
  MapChain texts(parallelism, options);
  texts.expect(chain.size());
  for (const std::string& text : chain) texts.add(InputText::copyOf(text));
  testing_support::TableCalls calls(maps);
  Result<MergedMap, MapError> merged = texts.merge(&calls);
  Loaded loaded;
  // Copied before the outcome is looked at, so that a failed merge also reports which sources had
  // been offered by then.
  loaded.offered = calls.offered;
  if (!merged) {
    loaded.document = mapErrorMessage(merged.error());
    loaded.error = merged.error();
    return loaded;
  }
  EncodedMap encoded = encodeMappings(merged.value().map);
  // These fields are not part of the mappings, so they are carried over by hand before writing;
  // left out, the document would lack them and the comparisons with ignoreList or null contents
  // would fail.
  encoded.ignoreList = merged.value().ignoreList;
  encoded.debugId = merged.value().debugId;
  encoded.nullContents = options.nullContents;
  loaded.document = std::string(writeJsonDocument(encoded).view());
  return loaded;
}

// Builds the expected JSON text. `names` and `sources` are spliced in as they are, so callers pass
// quoted, comma-separated items; `tail` goes after the "file" field for additions such as an
// ignoreList.
std::string document(const char* mappings, const char* names, const char* sources, const char* tail = "") {
  return std::string(R"({"version":3,"mappings":")") + mappings + R"(","names":[)" + names + R"(],"sources":[)" +
         sources + R"(],"sourcesContent":[],"file":null)" + tail + "}";
}

// bundle.js: column 0 from tsc/a.js 0:0, column 10 from tsc/b.js 0:4.
const std::string kBundle = R"({"mappings":"AAAA,UCAI","sources":["tsc/a.js","tsc/b.js"],"names":[]})";
// Each compiled module maps to its TypeScript; a.js names its segment.
const std::map<std::string, std::string> kModules = {
    {"tsc/a.js", R"({"mappings":"AAAAA","sources":["../src/a.ts"],"names":["alpha"]})"},
    {"tsc/b.js", R"({"mappings":"AAAA,IAAI","sources":["../src/b.ts"],"names":[]})"},
};

TEST(SourceTree, MergesEachSourcesMapInItsPlace) {
  const Loaded loaded = mergeTree({kBundle}, kModules);
  EXPECT_EQ(loaded.document, document("AEAAA,UCAI", R"("alpha")", R"("tsc/a.js","tsc/b.js","src/a.ts","src/b.ts")"));
  std::vector<std::string> offered;
  for (const SourceRequest& request : loaded.offered) {
    // Writes a request as path<importer:depth. A source of the chain has no importer and depth 0;
    // both of these come before the first source at depth 1, which shows the order level by level.
    offered.push_back(request.path + "<" + request.importer.value_or("") + ":" + std::to_string(request.depth));
  }
  EXPECT_EQ(offered,
            (std::vector<std::string>{"tsc/a.js<:0", "tsc/b.js<:0", "src/a.ts<tsc/a.js:1", "src/b.ts<tsc/b.js:1"}));
  EXPECT_EQ(mergeTree({kBundle}, kModules, {}, Parallelism::process()).document, loaded.document) << "on the pool";
}

// A loaded map's sourceRoot is joined to its sources before they are
// resolved against the importer; with keepPaths in their kept form, an
// absolute importer keeping its root. Range segments of a loaded map are
// honoured; a null source is never offered.
TEST(SourceTree, StandardFieldsOfLoadedMapsApplyAsInTheChain) {
  const std::string bundle = R"({"mappings":"AAAA,UCAI","sources":["/proj/tsc/a.js","tsc/b.js"],"names":[]})";
  const std::map<std::string, std::string> modules = {
      {"/proj/tsc/a.js", R"({"mappings":"AAAA","sources":["a.ts"],"sourceRoot":"../src","names":[]})"},
      {"tsc/b.js", R"({"mappings":"AAAA","sources":["b.ts",null],"rangeMappings":"A","names":[]})"},
  };
  // Each option here changes the expected document; the merge without them further down shows the
  // difference.
  const MergeOptions options{.sourceRoot = true, .keepPaths = true, .nullContents = true, .rangeMappings = true};
  const Loaded loaded = mergeTree({bundle}, modules, options);
  std::vector<std::string> offered;
  for (const SourceRequest& request : loaded.offered) offered.push_back(request.path);
  // "../src" and "a.ts" join to "../src/a.ts", which from "/proj/tsc" resolves to
  // "/proj/src/a.ts". The null source of b.js's map is listed in the document but missing here.
  EXPECT_EQ(offered, (std::vector<std::string>{"/proj/tsc/a.js", "tsc/b.js", "/proj/src/a.ts", "tsc/b.ts"}));
  // tsc/b.js 0:4 lies in its range from column 0: b.ts 0:4.
  EXPECT_EQ(loaded.document, R"({"version":3,"mappings":"AEAA,UCAI","names":[],)"
                             R"("sources":["/proj/tsc/a.js","tsc/b.js","/proj/src/a.ts","tsc/b.ts",null],)"
                             R"("sourcesContent":[null,null,null,null,null],"file":null})");
  EXPECT_EQ(mergeTree({bundle}, modules, options, Parallelism::process()).document, loaded.document) << "on the pool";
  // The table has no "proj/tsc/a.js", so that source gets no map and stays mapped to itself. For
  // tsc/b.js 0:4 the plain segment at column 0 answers with b.ts 0:0, hence "UEAA" in place of a
  // column 4. The null source turns into an empty string.
  const Loaded plain = mergeTree({bundle}, modules, {});
  EXPECT_EQ(plain.document, document("AAAA,UEAA", "", R"("proj/tsc/a.js","tsc/b.js","tsc/b.ts","")"))
      << "without the options: /proj/tsc/a.js is offered as proj/tsc/a.js, and b.js's range is a plain segment";
}

TEST(SourceTree, OptionsApplyToTheWholeTree) {
  // With the tsc files dropped, the TypeScript files move to indices 0 and 1, so the first
  // segment's source field is A instead of E.
  EXPECT_EQ(mergeTree({kBundle}, kModules, MergeOptions{.dropUnreferenced = true}).document,
            document("AAAAA,UCAI", R"("alpha")", R"("src/a.ts","src/b.ts")"));
  // A name of the bundle stays with keepNames where the module's map has none.
  const std::string named = R"({"mappings":"AAAA,UCAIA","sources":["tsc/a.js","tsc/b.js"],"names":["bee"]})";
  // "bee" is name 0 and "alpha" name 1. The first segment takes alpha, a step of +1 written C; the
  // second keeps bee, a step of -1 written D, as b.js's map gives it no name.
  EXPECT_EQ(mergeTree({named}, kModules, MergeOptions{.keepNames = true, .dropUnreferenced = true}).document,
            document("AAAAC,UCAID", R"("bee","alpha")", R"("src/a.ts","src/b.ts")"));
  // An ignored module leads to its TypeScript; a module's own list is read.
  const std::string ignoring = R"({"mappings":"AAAA,UCAI","sources":["tsc/a.js","tsc/b.js"],"ignoreList":[1]})";
  // The 1 in the result counts in the result's own sources: src/b.ts stands there after the drop
  // and takes over the mark of tsc/b.js.
  EXPECT_EQ(mergeTree({ignoring}, kModules, MergeOptions{.dropUnreferenced = true, .ignoreList = true}).document,
            document("AAAAA,UCAI", R"("alpha")", R"("src/a.ts","src/b.ts")", R"(,"ignoreList":[1])"));
}

TEST(SourceTree, LoadsASourceReachedTwiceOnce) {
  const std::map<std::string, std::string> diamond = {
      {"tsc/a.js", R"({"mappings":"AAAA","sources":["../src/shared.ts"]})"},
      {"tsc/b.js", R"({"mappings":"AAAA","sources":["../src/shared.ts"]})"},
      {"src/shared.ts", R"({"mappings":"AAAA;AACA;AACA;AACA;AACA","sources":["shared.orig"]})"},
  };
  const Loaded loaded = mergeTree({kBundle}, diamond, MergeOptions{.dropUnreferenced = true});
  EXPECT_EQ(loaded.offered.size(), 4u);
  EXPECT_EQ(loaded.document, document("AAAA,UAAA", "", R"("src/shared.orig")"));
}

// One failing tree: `maps` are loaded under kBundle, `message` is the full expected text and
// `source` the path the error has to carry. `what` only labels a failed check.
struct TreeFailure {
  const char* what;
  std::map<std::string, std::string> maps;
  std::string message;
  std::string source;
};

TEST(SourceTree, FailuresNameTheSource) {
  // In the first case "x.js" and "a.js" resolve against the tsc directory, so the second map leads
  // back to tsc/a.js, which is already on the way down. The unreadable map ends at column 14, its
  // closing brace. The malformed mappings give a message without a path, so there the error's
  // source field alone tells which map it was.
  const std::vector<TreeFailure> cases = {
      {"a cycle",
       {{"tsc/a.js", R"({"mappings":"AAAA","sources":["x.js"]})"},
        {"tsc/x.js", R"({"mappings":"AAAA","sources":["a.js"]})"}},
       "[Vornik-SourceMap] Internal SourceMap Error, the maps of these sources form a cycle: tsc/a.js -> tsc/x.js -> "
       "tsc/a.js",
       "tsc/a.js"},
      {"a map of its own source",
       {{"tsc/b.js", R"({"mappings":"AAAA","sources":["b.js"]})"}},
       "[Vornik-SourceMap] Internal SourceMap Error, the maps of these sources form a cycle: tsc/b.js -> tsc/b.js",
       "tsc/b.js"},
      {"a map that does not read",
       {{"tsc/b.js", R"({"sources":[]})"}},
       "[Vornik-SourceMap] Internal SourceMap Error, map of `tsc/b.js`: missing field `mappings` at line 1 column 14",
       "tsc/b.js"},
      {"a malformed mappings text",
       {{"tsc/a.js", R"({"mappings":"A!","sources":["q"]})"}},
       "[Vornik-SourceMap] Internal SourceMap Error",
       "tsc/a.js"},
  };
  for (const TreeFailure& c : cases) {
    const Loaded loaded = mergeTree({kBundle}, c.maps);
    // Has to be an assertion, since the lines below look into the optional error.
    ASSERT_TRUE(loaded.error) << c.what;
    EXPECT_EQ(loaded.document, c.message) << c.what;
    EXPECT_EQ(loaded.error->source, c.source) << c.what;
    // The fault lies in a loaded map, so the error points to it by source and leaves `input`
    // unset.
    EXPECT_FALSE(loaded.error->input) << c.what;
  }
}

// Gives x.js's map, which names d/%2e%2e/x.js, for every path that ends in
// x.js, as a loader that decodes and normalises paths reads them; ends the
// merge after 100 calls, where a tree that does not end would go on.
class SelfNamingCalls final : public MergeCalls {
 public:
  // Leaving `text` unset means that the source has no map of its own; returning false ends the
  // merge.
  bool load(const SourceRequest& request, std::optional<InputText>& text) override {
    if (++calls > 100) return false;
    if (request.path.ends_with("x.js")) text = InputText::copyOf(R"({"mappings":"AAAA","sources":["d/%2e%2e/x.js"]})");
    return true;
  }
  bool warn(const MergeWarning&) override { return true; }
  // Counts the load calls, both for the limit of 100 above and for the test to read afterwards.
  int calls = 0;
};

TEST(SourceTree, AFileThatNamesItselfByAnotherPathClosesACycle) {
  MapChain chain(Parallelism(), MergeOptions{.tree = true});
  chain.expect(1);
  chain.add(InputText::copyOf(R"({"mappings":"AAAA","sources":["x.js"]})"));
  SelfNamingCalls calls;
  Result<MergedMap, MapError> merged = chain.merge(&calls);
  ASSERT_FALSE(merged);
  // Only x.js itself is asked for. The path it names has the same identity once decoded and
  // normalised, so the cycle is found before that path is offered; the message gives the path as
  // written in parentheses.
  EXPECT_EQ(calls.calls, 1);
  EXPECT_EQ(mapErrorMessage(merged.error()),
            "[Vornik-SourceMap] Internal SourceMap Error, the maps of these sources form a cycle: x.js -> x.js (named "
            "`d/%2e%2e/x.js`)");
  EXPECT_EQ(merged.error().source, "x.js");
}

// "m<k>.js".
std::string module(int k) {
  std::string name = "m";
  name.append(std::to_string(k)).append(".js");
  return name;
}

// m1.js's map names m2.js and so on: `depth` maps deep.
std::map<std::string, std::string> deepTree(int depth) {
  std::map<std::string, std::string> maps;
  // The last map names m<depth+1>.js, which has no entry, so the tree ends there: a depth of 3
  // gives maps for m1.js to m3.js and a plain source m4.js.
  for (int k = 1; k <= depth; ++k) {
    std::string text = R"({"mappings":"AAAA","sources":[")";
    text.append(module(k + 1)).append(R"("]})");
    maps[module(k)] = text;
  }
  return maps;
}

struct LimitCase {
  MergeOptions options;
  int depth;
  std::string message;  // empty: merges
};

TEST(SourceTree, EndsATreeBeyondItsLimits) {
  const std::string root = R"({"mappings":"AAAA","sources":["m1.js"]})";
  // Both limits are inclusive and count maps, not sources: with maxDepth 3 the map of m3.js is
  // still accepted, and m4.js without a map does no harm. In a tree that is one single line, map k
  // also lies k deep, so the last case breaks both limits with m3.js and shows that the depth is
  // reported first.
  const std::vector<LimitCase> cases = {
      {MergeOptions{.maxDepth = 3}, 3, ""},
      {MergeOptions{.maxDepth = 3}, 4,
       "the map of `m4.js` lies 4 maps deep in the tree, beyond the limit of 3 (the "
       "option maxDepth raises it)"},
      {MergeOptions{.maxMaps = 4}, 4, ""},
      {MergeOptions{.maxMaps = 4}, 5,
       "the map of `m5.js` is map 5 of the tree, beyond the limit of 4 (the option "
       "maxMaps raises it)"},
      {MergeOptions{.maxDepth = 2, .maxMaps = 2}, 3,
       "the map of `m3.js` lies 3 maps deep in the tree, beyond the "
       "limit of 2 (the option maxDepth raises it)"},
  };
  for (const LimitCase& c : cases) {
    const Loaded loaded = mergeTree({root}, deepTree(c.depth), c.options);
    if (c.message.empty()) {
      EXPECT_FALSE(loaded.error) << loaded.document;
      // A tree within its limits has no message or source to compare.
      continue;
    }
    ASSERT_TRUE(loaded.error) << c.message;
    EXPECT_EQ(loaded.document, "[Vornik-SourceMap] Internal SourceMap Error, " + c.message);
    EXPECT_EQ(loaded.error->source, module(c.depth));
    // Nothing is offered after the map beyond the limit.
    EXPECT_EQ(loaded.offered.back().path, module(c.depth));
  }
}

}  // namespace
}  // namespace vornik
