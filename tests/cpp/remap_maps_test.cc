/*
 * Drives RemapBuild, which folds a chain of source maps into one, through its whole course.
 * ofChain takes the maps with the most recent first, and map 0 is the root. The sources of the
 * last map are then offered one by one through next, and each is answered with giveMap, which
 * nests another map below it, or with giveOriginal, which ends that branch. Finally, finish traces
 * the root's segments down to the originals and calls back for the names it needs. Several
 * failures surface only there.
 */
#include "merge/remap_maps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vornik {
namespace {

Text t(const char* bytes) { return Text::copyOf(bytes); }

// Leaves contents, ignore list and name count at their defaults; a test that needs them sets them
// on the returned input.
RemapInput map(const char* mappings, std::vector<const char*> sources, const char* sourceRoot = "") {
  RemapInput input;
  input.mappings = t(mappings);
  for (const char* source : sources) input.sources.push_back(t(source));
  input.sourceRoot = t(sourceRoot);
  return input;
}

std::vector<std::string> texts(const TextTable& table) {
  std::vector<std::string> out;
  for (const Text& text : table.entries()) out.emplace_back(text.view());
  return out;
}

// The maps of these cases have no names.
Text noName(std::size_t, std::uint32_t) {
  // ADD_FAILURE marks the test as failed but does not stop it, so a Text must still be returned
  // for finish to go on with.
  ADD_FAILURE() << "a name was asked for";
  return Text();
}

std::string describe(const RemapRequest& request) {
  return request.path + " from '" + request.importer + "' at " + std::to_string(request.depth);
}

// Maps 1 and 2 both have two sources, and the error has to name map 1, the earlier of them.
TEST(RemapBuild, RefusesAMapOfTheChainWithSeveralSources) {
  std::vector<RemapInput> chain;
  chain.push_back(map("AAAA", {"a.js"}));
  chain.push_back(map("AAAA", {"b.js", "c.js"}));
  chain.push_back(map("AAAA", {"d.js", "e.js"}));
  Result<RemapBuild, RemapError> build = RemapBuild::ofChain(std::move(chain));
  ASSERT_FALSE(build);
  EXPECT_EQ(build.error().kind, RemapErrorKind::Error);
  EXPECT_EQ(build.error().message,
            "Transformation map 1 must have exactly one source file.\n"
            "Did you specify these with the most recent transformation maps first?");
  EXPECT_EQ(build.error().input, 1u);
}

TEST(RemapBuild, OffersSourcesDepthFirstEachTimeAMapNamesThem) {
  std::vector<RemapInput> chain;
  chain.push_back(map("AAAA,CAAC", {}));  // a map of the chain without sources still leads on
  chain.push_back(map("AAAA,CCAA,CDAA", {"a.js", "lib/b.js"}, "src"));
  Result<RemapBuild, RemapError> build = RemapBuild::ofChain(std::move(chain));
  ASSERT_TRUE(build);
  std::vector<std::string> offered;
  // The loop ends when next has no source left to offer. The map given for `src/lib/b.js` adds a
  // source of its own, which is offered one level deeper before the loop can end.
  while (std::optional<RemapRequest> request = build.value().next()) {
    offered.push_back(describe(*request));
    if (request->path == "src/lib/b.js") {
      // Loaded for another path than it was offered as: its sources resolve there.
      ASSERT_TRUE(build.value().giveMap("out/b.js", map("AAAA", {"../b.ts"})));
    } else {
      build.value().giveOriginal(OriginalAnswer{request->path, std::nullopt, std::nullopt});
    }
  }
  EXPECT_EQ(offered, (std::vector<std::string>{"src/a.js from '' at 1", "src/lib/b.js from '' at 1",
                                               "b.ts from 'out/b.js' at 2"}));
  Result<RemappedMap, RemapError> result = build.value().finish(Parallelism(), noName);
  ASSERT_TRUE(result);
  // `src/lib/b.js` is gone because a map was given for it. The root's column 1 leads to column 1
  // of the second map, where `CCAA` moves to source 1, and from there to `b.ts`.
  EXPECT_EQ(texts(result.value().map.sources), (std::vector<std::string>{"src/a.js", "b.ts"}));
}

TEST(RemapBuild, TakesContentAndIgnoreFromTheLoaderOrElseTheMap) {
  std::vector<RemapInput> chain;
  RemapInput root = map("AAAA,CCAA,CCAA", {"a.js", "b.js", "c.js"});
  // One entry shorter than the sources, so `c.js` has no content from the map.
  root.sourcesContent = {0, 1};  // the caller's contents 0 and 1
  root.ignoreList = {0, 2};
  chain.push_back(std::move(root));
  Result<RemapBuild, RemapError> build = RemapBuild::ofChain(std::move(chain));
  ASSERT_TRUE(build);
  // a.js: left alone; b.js: content cleared, ignored; c.js: content given, not ignored.
  build.value().giveOriginal(OriginalAnswer{"a.js", std::nullopt, std::nullopt});
  // Answers go to the sources in order, even without a call to next in between. In an answer,
  // nullopt keeps what the map says, kNoIndex removes the content, and any other index replaces
  // it.
  build.value().giveOriginal(OriginalAnswer{"b.js", kNoIndex, true});
  build.value().giveOriginal(OriginalAnswer{"c.js", 2, false});
  // Nothing is left to offer, which shows that the three answers were matched to the three
  // sources.
  EXPECT_FALSE(build.value().next());
  Result<RemappedMap, RemapError> result = build.value().finish(Parallelism(), noName);
  ASSERT_TRUE(result);
  const RemappedMap& remapped = result.value();
  EXPECT_EQ(remapped.sourcesContent, (std::vector<std::uint32_t>{0, kNoIndex, 2}));
  // Source 0 stays from the map's own list, 1 is added by its answer, and 2 is taken off by the
  // `false` in its answer.
  EXPECT_EQ(remapped.ignoreList, (std::vector<std::uint32_t>{0, 1}));
}

TEST(RemapBuild, AsksForTheNamesTheResultUsesByTheirMapsNumbers) {
  std::vector<RemapInput> chain;
  chain.push_back(map("AAAAA,CAACC", {"mid.js"}));
  chain.back().nameCount = 3;  // root names r0 r1 r2: the segments give r0 and r1
  chain.push_back(map("AAAAA,CAAAC", {"a.js"}));
  chain.back().nameCount = 2;  // mid names: m0 "" , both used
  Result<RemapBuild, RemapError> build = RemapBuild::ofChain(std::move(chain));
  ASSERT_TRUE(build);
  build.value().giveOriginal(OriginalAnswer{"a.js", std::nullopt, std::nullopt});
  // Records each request as "map:name". The root's column 0 leads to the mid map's name 0 and its
  // column 1 to name 1, so both are asked for. The second comes back empty and is left out of the
  // result's names.
  std::vector<std::string> asked;
  Result<RemappedMap, RemapError> result =
      build.value().finish(Parallelism(), [&](std::size_t map, std::uint32_t name) {
        asked.push_back(std::to_string(map) + ":" + std::to_string(name));
        return Text::copyOf(map == 1 ? (name == 0 ? "m0" : "") : "r");
      });
  ASSERT_TRUE(result);
  // The mid map's names are the deepest: the root's are never asked for.
  EXPECT_EQ(asked, (std::vector<std::string>{"1:0", "1:1"}));
  EXPECT_EQ(texts(result.value().map.names), (std::vector<std::string>{"m0"}));
  ASSERT_EQ(result.value().nameFrom.size(), 1u);
  // nameFrom runs alongside the result's names, and mapName turns an entry back into a map and the
  // number of a name in it.
  const RemapBuild::MapName from = build.value().mapName(result.value().nameFrom[0]);
  EXPECT_EQ(from.map, 1u);
  EXPECT_EQ(from.name, 0u);
}

TEST(RemapBuild, StopsALoaderThatNestsMapsTooDeep) {
  std::vector<RemapInput> chain;
  chain.push_back(map("AAAA", {"a.js"}));
  Result<RemapBuild, RemapError> build = RemapBuild::ofChain(std::move(chain));
  ASSERT_TRUE(build);
  // Every map given names `a.js` again, so each call answers the source of the map before it and
  // goes one level deeper. The bound is inclusive: kMaxRemapDepth nested maps are accepted, and
  // the next one is refused.
  for (std::size_t depth = 1; depth <= kMaxRemapDepth; ++depth) {
    ASSERT_TRUE(build.value().giveMap("a.js", map("AAAA", {"a.js"})));
  }
  Result<void, RemapError> deeper = build.value().giveMap("a.js", map("AAAA", {"a.js"}));
  ASSERT_FALSE(deeper);
  EXPECT_EQ(deeper.error().kind, RemapErrorKind::RangeError);
  EXPECT_EQ(deeper.error().source, "a.js");
}

struct DecodeFailure {
  const char* what;
  const char* mappings;
  RemapErrorKind kind;
  const char* message;
};
void PrintTo(const DecodeFailure& c, std::ostream* os) { *os << c.what; }

class RemapBuildDecoding : public testing::TestWithParam<DecodeFailure> {};

// The faulty mappings are in map 1 of the chain. ofChain still succeeds, and the error comes out
// of finish with the number of that map, not of the root.
TEST_P(RemapBuildDecoding, NamesTheMapAndWhere) {
  const DecodeFailure& c = GetParam();
  std::vector<RemapInput> chain;
  chain.push_back(map("AAAA", {"mid.js"}));
  chain.push_back(map(c.mappings, {"a.js"}));
  Result<RemapBuild, RemapError> build = RemapBuild::ofChain(std::move(chain));
  ASSERT_TRUE(build);
  build.value().giveOriginal(OriginalAnswer{"a.js", std::nullopt, std::nullopt});
  Result<RemappedMap, RemapError> result = build.value().finish(Parallelism(), noName);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, c.kind);
  EXPECT_EQ(result.error().message, c.message);
  EXPECT_EQ(result.error().input, 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemapBuildDecoding,
    testing::Values(DecodeFailure{"a source beyond the map's", "AAAA,ACAA", RemapErrorKind::TypeError,
                                  "input map 1: a segment refers to a source beyond its `sources` (at offset 9, line 0 "
                                  "of the mappings)"},
                    DecodeFailure{"a name beyond the map's", "AAAAA", RemapErrorKind::Error,
                                  "input map 1: a segment refers to a name beyond its `names` (at offset 5, line 0 of "
                                  "the mappings)"},
                    DecodeFailure{"no VLQ", "AAAA;A!AA", RemapErrorKind::Error,
                                  "input map 1: the mappings do not decode: VlqInvalidDigit (at offset 6, line 1 of "
                                  "the mappings)"}));

}  // namespace
}  // namespace vornik
