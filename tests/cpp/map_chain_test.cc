#include "merge/map_chain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "format/map_error.h"
#include "merge/decode_vlq_maps.h"
#include "merge_texts.h"
#include "model/chain_through.h"
#include "model/decode_mappings.h"
#include "reference_vlq.h"

namespace vornik {
namespace {

using testing_support::mergeMapTexts;

std::vector<InputText> inputs(const std::vector<std::string>& texts) {
  std::vector<InputText> out;
  for (const std::string& text : texts) out.push_back(InputText::copyOf(text));
  return out;
}

// Decodes one map by hand, for expected results.
SourceMap decoded(const char* mappings, std::vector<const char*> sources, std::vector<const char*> names = {}) {
  std::vector<Text> s, n;
  for (const char* x : sources) s.push_back(Text::copyOf(x));
  for (const char* x : names) n.push_back(Text::copyOf(x));
  SourceMap map;
  EXPECT_TRUE(decodeMappings(map, mappings, s, {}, n, 0, 0));
  return map;
}

// Three maps of a chain, element order: A (last step), B, C (first step).
const std::string kA = R"({"mappings":"AAAA,EAAE,IAAI;AACA","sources":["b.js"],"names":[]})";
const std::string kB = R"({"mappings":"AAAA,CAACA,EAAE;AACA","sources":["c.js"],"names":["x"]})";
const std::string kC =
    R"({"mappings":"AAAAA,CAAC,CAACC;AACA","sources":["/src/orig.js"],"names":["n","m"],"sourcesContent":["content"]})";

// The pool for merges of any size: the inputs of these tests are small.
Parallelism onPool(WorkPool& pool) { return Parallelism(pool, ParallelPolicy{.mergeBytes = 0}); }

class MergeOnPool : public testing::TestWithParam<int> {
 protected:
  WorkPool pool_{GetParam()};
  Parallelism parallelism_ = onPool(pool_);
};

// Text i is read into record i whichever thread reads it: the result lists
// each text's own source in the order of the texts.
TEST_P(MergeOnPool, ReadsEveryTextIntoItsOwnPosition) {
  std::vector<std::string> texts;
  for (int i = 0; i < 40; ++i) {
    texts.push_back(std::string(R"({"mappings":"AAAA","sources":["s)").append(std::to_string(i)).append(R"(.js"]})"));
  }
  auto merged = mergeMapTexts(inputs(texts), parallelism_);
  ASSERT_TRUE(merged);
  ASSERT_EQ(merged.value().sources.size(), 40u);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(merged.value().sources[i], std::string("s").append(std::to_string(i)) + ".js");
}

TEST_P(MergeOnPool, DecodesMapIFromRecordI) {
  std::vector<VlqMap> records(40);
  for (int i = 0; i < 40; ++i) {
    records[i].mappings = Text::adopt(std::string(static_cast<std::size_t>(i), ';') + "AAAA");
    records[i].sources.emplace();
    records[i].sources->push_back(Text::copyOf(std::string("s").append(std::to_string(i)).append(".js")));
  }
  auto maps = decodeVlqMaps(records, parallelism_);
  ASSERT_TRUE(maps);
  ASSERT_EQ(maps.value().size(), 40u);
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(maps.value()[i].sources[0], std::string("s").append(std::to_string(i)).append(".js"));
    EXPECT_EQ(maps.value()[i].lines.size(), static_cast<std::size_t>(i) + 1);
  }
}

TEST_P(MergeOnPool, ReportsTheLowestUnreadableInput) {
  std::vector<std::string> texts(30, kA);
  texts[7] = "{}";
  texts[3] = R"({"mappings":1})";
  texts[20] = "[";
  auto result = mergeMapTexts(inputs(texts), parallelism_);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, MapErrorKind::Internal);
  ASSERT_TRUE(result.error().detail);
  EXPECT_EQ(
      result.error().detail->rfind("input map 3: invalid type: integer `1`, expected a string at line 1 column ", 0),
      0u)
      << *result.error().detail;
  EXPECT_EQ(result.error().input, 3u);
  EXPECT_FALSE(result.error().mappingsFault);
}

// The message says nothing more; the error's fields name the input and
// where its mappings text went wrong.
TEST_P(MergeOnPool, DecodingFailuresGiveOneMessageWithoutDetail) {
  std::vector<std::string> texts(30, kA);
  texts[5] = R"({"mappings":"A;!"})";
  texts[17] = R"({"mappings":"AAAA"})";  // no sources
  texts[29] = R"({"mappings":"ACAA","sources":["a"]})";
  auto result = mergeMapTexts(inputs(texts), parallelism_);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), (MapError{MapErrorKind::Internal, std::nullopt, 5,
                                      MappingsFault{ModelErrorKind::VlqInvalidDigit, {2, 1}}}));
  EXPECT_EQ(mapErrorMessage(result.error()), "[Vornik-SourceMap] Internal SourceMap Error");
}

// Several inputs fail, one of them with a detail: the error is always the
// lowest failing input's, whichever thread finishes first.
TEST_P(MergeOnPool, DecodingFailuresReportTheLowestFailingInput) {
  const std::string withDetail = R"({"mappings":"A","lineOffset":16777216})";
  const std::string withoutDetail = R"({"mappings":"!"})";
  const std::string lineLimit =
      "[Vornik-SourceMap] Internal SourceMap Error, generated line 16777216 is beyond the limit of 16777216 lines";
  const std::string bare = "[Vornik-SourceMap] Internal SourceMap Error";
  struct Case {
    std::size_t detailAt, bareAt;
    const std::string& expected;
  };
  for (const Case& c : {Case{3, 20, lineLimit}, Case{20, 3, bare}, Case{0, 39, lineLimit}, Case{39, 0, bare}}) {
    std::vector<std::string> texts(40, kA);
    texts[c.detailAt] = withDetail;
    texts[c.bareAt] = withoutDetail;
    for (int run = 0; run < 25; ++run) {
      auto result = mergeMapTexts(inputs(texts), parallelism_);
      ASSERT_FALSE(result);
      ASSERT_EQ(mapErrorMessage(result.error()), c.expected) << "detail at " << c.detailAt << ", run " << run;
      ASSERT_EQ(result.error().input, std::min(c.detailAt, c.bareAt)) << "detail at " << c.detailAt;
    }
  }
}

TEST_P(MergeOnPool, ChainsFromTheLastElementBack) {
  auto merged = mergeMapTexts(inputs({kA, kB, kC}), parallelism_);
  ASSERT_TRUE(merged);

  SourceMap a = decoded("AAAA,EAAE,IAAI;AACA", {"b.js"});
  SourceMap b = decoded("AAAA,CAACA,EAAE;AACA", {"c.js"}, {"x"});
  SourceMap c = decoded("AAAAA,CAAC,CAACC;AACA", {"/src/orig.js"}, {"n", "m"});
  ASSERT_TRUE(setSourceContent(c, 0, Text::copyOf("content")));
  ASSERT_TRUE(chainThrough(b, c));
  ASSERT_TRUE(chainThrough(a, b));
  EXPECT_EQ(merged.value(), a);
  // Element 0's own source comes first; the first step's source is normalised.
  ASSERT_EQ(merged.value().sources.size(), 3u);
  EXPECT_EQ(merged.value().sources[0], "b.js");
  EXPECT_EQ(merged.value().sources[2], "src/orig.js");
}

TEST_P(MergeOnPool, SwappedInputsChainTheOtherWay) {
  auto ab = mergeMapTexts(inputs({kA, kB}), parallelism_);
  auto ba = mergeMapTexts(inputs({kB, kA}), parallelism_);
  ASSERT_TRUE(ab);
  ASSERT_TRUE(ba);
  SourceMap a = decoded("AAAA,EAAE,IAAI;AACA", {"b.js"});
  SourceMap b = decoded("AAAA,CAACA,EAAE;AACA", {"c.js"}, {"x"});
  SourceMap a2 = a.deepCopy();
  SourceMap b2 = b.deepCopy();
  ASSERT_TRUE(chainThrough(a, b));
  ASSERT_TRUE(chainThrough(b2, a2));
  EXPECT_EQ(ab.value(), a);
  EXPECT_EQ(ba.value(), b2);
  EXPECT_FALSE(ab.value() == ba.value());
}

TEST_P(MergeOnPool, OneTextIsItsDecodedMap) {
  auto merged = mergeMapTexts(inputs({kC}), parallelism_);
  ASSERT_TRUE(merged);
  SourceMap c = decoded("AAAAA,CAAC,CAACC;AACA", {"/src/orig.js"}, {"n", "m"});
  ASSERT_TRUE(setSourceContent(c, 0, Text::copyOf("content")));
  EXPECT_EQ(merged.value(), c);
}

INSTANTIATE_TEST_SUITE_P(Threads, MergeOnPool, testing::Values(1, 8),
                         [](const testing::TestParamInfo<int>& info) { return "Pool" + std::to_string(info.param); });

TEST(Merge, RecordOffsetsReachDecoding) {
  auto merged =
      mergeMapTexts(inputs({R"({"mappings":"AAAA;AAAA","sources":["a.js"],"lineOffset":2,"columnOffset":3})"}));
  ASSERT_TRUE(merged);
  ASSERT_EQ(merged.value().lines.size(), 4u);
  EXPECT_TRUE(merged.value().lines[1].empty());
  EXPECT_EQ(merged.value().segments(2)[0].generatedColumn, 3u);
  EXPECT_EQ(merged.value().segments(3)[0].generatedColumn, 3u);
}

TEST(Merge, RefusesAnEmptyList) {
  auto merged = mergeMapTexts(std::vector<InputText>{});
  ASSERT_FALSE(merged);
  EXPECT_EQ(mapErrorMessage(merged.error()), "[Vornik-SourceMap] Internal SourceMap Error, no source maps to merge");
}

TEST(Merge, LineLimitDetailReachesTheMessage) {
  auto merged = mergeMapTexts(inputs({R"({"mappings":"A","lineOffset":16777216})"}));
  ASSERT_FALSE(merged);
  EXPECT_EQ(
      mapErrorMessage(merged.error()),
      "[Vornik-SourceMap] Internal SourceMap Error, generated line 16777216 is beyond the limit of 16777216 lines");
}

TEST(Merge, OneInputNeverStartsThePool) {
  WorkPool pool(4);
  ASSERT_TRUE(mergeMapTexts(inputs({kA}), onPool(pool)));
  EXPECT_FALSE(pool.isStarted());
  ASSERT_TRUE(mergeMapTexts(inputs({kA, kB}), onPool(pool)));
  EXPECT_TRUE(pool.isStarted());
}

// Merges from several threads at once share the process pool; every result
// equals the one computed alone. Run under ThreadSanitizer in CI.
TEST(MergeStress, EightThreadsShareTheProcessPool) {
  auto expected = mergeMapTexts(inputs({kA, kB, kC}));
  ASSERT_TRUE(expected);
  std::vector<std::string> many(12, kC);
  many[0] = kA;
  auto expectedMany = mergeMapTexts(inputs(many));
  ASSERT_TRUE(expectedMany);

  std::atomic<int> mismatches{0};
  std::atomic<int> merges{0};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      while (std::chrono::steady_clock::now() < deadline) {
        auto merged = (t % 2) ? mergeMapTexts(inputs({kA, kB, kC})) : mergeMapTexts(inputs(many));
        const SourceMap& want = (t % 2) ? expected.value() : expectedMany.value();
        if (!merged || !(merged.value() == want)) ++mismatches;
        ++merges;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
  EXPECT_GT(merges.load(), 8);
}

// `text` as a JSON string; the test's texts need only these escapes.
std::string jsonString(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string jsonList(const std::vector<Text>& texts) {
  std::string list = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) list += ',';
    list += jsonString(texts[i].view());
  }
  list += ']';
  return list;
}

// The JSON text of a random map of a chain for the rounds test: `lines`
// generated lines whose segments point at positions of the next map's
// `nextLines` lines (some beyond them), in any column order, with and without
// names; some of its contents null.
std::string randomChainText(std::mt19937& rng, int lines, int perLine, int nextLines, const std::string& ownPath = "") {
  static const char* const kPaths[] = {"a.js",          "./a.js",           "/src/a.js",          "src//a.js",
                                       "C:\\src\\a.js", "file:///src/a.js", "webpack://app/a.js", "",
                                       "b.js"};
  std::vector<Text> sources, names;
  const std::size_t sourceCount = 1 + rng() % 4;
  for (std::size_t i = 0; i < sourceCount; ++i) sources.push_back(Text::copyOf(kPaths[rng() % 9]));
  if (rng() % 40 == 0) sources.push_back(Text::copyOf("FILE://file://file://file:///twice.js"));
  if (!ownPath.empty() && rng() % 3 != 0)
    sources.insert(sources.begin() + rng() % sources.size(), Text::copyOf(ownPath));
  const std::size_t contentCount = rng() % (sources.size() + 1);
  std::string contentList = "[";
  for (std::size_t i = 0; i < contentCount; ++i) {
    if (i > 0) contentList += ',';
    contentList += rng() % 4 == 0 ? std::string("null") : jsonString(std::to_string(rng() % 3));
  }
  contentList += ']';
  const std::size_t nameCount = rng() % 4;
  for (std::size_t i = 0; i < nameCount; ++i) names.push_back(Text::copyOf("n" + std::to_string(rng() % 6)));

  std::string text;
  std::int64_t source = 0, originalLine = 0, originalColumn = 0, name = 0;
  for (int l = 0; l < lines; ++l) {
    if (l) text += ';';
    std::int64_t column = 0;
    const int segments = rng() % 12 == 0 ? 0 : 1 + static_cast<int>(rng() % perLine);
    for (int k = 0; k < segments; ++k) {
      if (k) text += ',';
      const std::int64_t nextColumn = static_cast<std::int64_t>(rng() % 24);
      testing_support::appendVlq(text, nextColumn - column);
      column = nextColumn;
      if (rng() % 30 == 0) continue;
      const auto nextSource = static_cast<std::int64_t>(rng() % sources.size());
      const auto nextLine = static_cast<std::int64_t>(rng() % 20 == 0 ? nextLines : rng() % nextLines);
      const auto nextOriginalColumn = static_cast<std::int64_t>(rng() % 24);
      testing_support::appendVlq(text, nextSource - source);
      testing_support::appendVlq(text, nextLine - originalLine);
      testing_support::appendVlq(text, nextOriginalColumn - originalColumn);
      source = nextSource;
      originalLine = nextLine;
      originalColumn = nextOriginalColumn;
      if (nameCount > 0 && rng() % 2 == 0) {
        const auto nextName = static_cast<std::int64_t>(rng() % nameCount);
        testing_support::appendVlq(text, nextName - name);
        name = nextName;
      }
    }
  }
  return R"({"mappings":")" + text + R"(","sources":)" + jsonList(sources) + R"(,"sourcesContent":)" + contentList +
         R"(,"names":)" + jsonList(names) + "}";
}

// The merge of `texts` with `options`.
Result<MergedMap, MapError> mergeWith(const std::vector<std::string>& texts, const Parallelism& parallelism,
                                      const MergeOptions& options = {}) {
  MapChain chain(parallelism, options);
  chain.expect(texts.size());
  for (const std::string& text : texts) chain.add(InputText::copyOf(text));
  return chain.merge();
}

// Chains of four or more maps are chained in rounds on a pool (here every
// tenth chain; the others in rounds on the calling thread, which gives the
// same map); the result is the map that chaining one step after another
// gives: the same lines, tables, contents and names, also where a null
// content leaves a known one (nullContents). Paths repeat across the maps in
// several forms; a path that each interning changes again (several
// "file://" in front) sends the chain one step after another. Some chains
// have steps large enough to run on the pool within a round.
TEST(ChainMaps, RoundsGiveTheOneByOneChain) {
  std::mt19937 rng(2024);
  WorkPool pool(8);
  WorkPool one(1);
  const Parallelism roundsAlone(one, ParallelPolicy{.roundsAloneMaps = ParallelPolicy{}.roundsMaps});
  for (int round = 0; round < 400; ++round) {
    const bool large = round % 80 == 0;
    const Parallelism inRounds = round % 10 == 0 ? onPool(pool) : roundsAlone;
    const int count = 3 + static_cast<int>(rng() % 10);
    const int lines = large ? 600 : 1 + static_cast<int>(rng() % 6);
    const int perLine = large ? 60 : 6;
    std::vector<std::string> texts;
    for (int m = 0; m < count; ++m) texts.push_back(randomChainText(rng, lines, perLine, lines));
    auto oneByOne = mergeWith(texts, Parallelism());
    auto rounds = mergeWith(texts, inRounds);
    ASSERT_TRUE(oneByOne);
    ASSERT_TRUE(rounds);
    ASSERT_EQ(oneByOne.value().map, rounds.value().map) << "round " << round;
    // Names kept from the later maps reach the result the same way.
    auto keeping = mergeWith(texts, Parallelism(), MergeOptions{.keepNames = true});
    auto keepingInRounds = mergeWith(texts, inRounds, MergeOptions{.keepNames = true});
    ASSERT_TRUE(keeping);
    ASSERT_TRUE(keepingInRounds);
    ASSERT_EQ(keeping.value().map, keepingInRounds.value().map) << "round " << round;
    const MergeOptions nulls{.nullContents = true};
    auto nullsOneByOne = mergeWith(texts, Parallelism(), nulls);
    auto nullsInRounds = mergeWith(texts, inRounds, nulls);
    ASSERT_TRUE(nullsOneByOne);
    ASSERT_TRUE(nullsInRounds);
    ASSERT_EQ(nullsOneByOne.value().map, nullsInRounds.value().map) << "round " << round;
    if (large) {
      EXPECT_GE(oneByOne.value().map.segmentCount(), ParallelPolicy{}.chainSegments / 2);
    }
  }
}

// Long chains are chained in rounds on the calling thread too, and their
// contents worked out from the paths alone; the result is still the map of
// one step after another, where most maps bring paths of their own, some
// with contents and some padded, with nullContents and without.
TEST(ChainMaps, LongChainsInRoundsGiveTheOneByOneChain) {
  std::mt19937 rng(77);
  WorkPool one(1);
  WorkPool pool(4);
  const Parallelism oneByOne(one, ParallelPolicy{.roundsAloneMaps = std::numeric_limits<std::size_t>::max()});
  for (int round = 0; round < 40; ++round) {
    const int count = static_cast<int>(ParallelPolicy{}.roundsAloneMaps) + static_cast<int>(rng() % 100);
    std::vector<std::string> texts;
    for (int m = 0; m < count; ++m) {
      std::string own = "m";
      own.append(std::to_string(rng() % (count / 2))).append(".js");
      texts.push_back(randomChainText(rng, 1 + static_cast<int>(rng() % 3), 4, 3, own));
    }
    auto expected = mergeWith(texts, oneByOne);
    auto alone = mergeWith(texts, Parallelism());
    auto rounds = mergeWith(texts, onPool(pool));
    ASSERT_TRUE(expected);
    ASSERT_TRUE(alone);
    ASSERT_TRUE(rounds);
    ASSERT_EQ(alone.value().map, expected.value().map) << "round " << round;
    ASSERT_EQ(rounds.value().map, expected.value().map) << "round " << round;
    const MergeOptions nulls{.nullContents = true};
    auto nullsExpected = mergeWith(texts, oneByOne, nulls);
    auto nullsInRounds = mergeWith(texts, onPool(pool), nulls);
    ASSERT_TRUE(nullsExpected);
    ASSERT_TRUE(nullsInRounds);
    ASSERT_EQ(nullsInRounds.value().map, nullsExpected.value().map) << "round " << round;
  }
}

}  // namespace
}  // namespace vornik

namespace vornik {
namespace {

using testing_support::vlq;

std::vector<std::optional<SourceMap>> decodedSlots(const std::vector<std::string>& texts) {
  std::vector<std::optional<SourceMap>> maps;
  for (const std::string& text : texts) {
    std::vector<InputText> one;
    one.push_back(InputText::copyOf(text));
    auto map = mergeMapTexts(std::move(one), Parallelism());
    EXPECT_TRUE(map);
    if (map) maps.emplace_back(std::move(map).value());
  }
  return maps;
}

// Element 0 of a decoded pair chained through element 1 in the pieces that
// `parallelism` gives the step, as the merge chains two maps.
Result<SourceMap, ModelError> chainPair(std::vector<std::optional<SourceMap>>& maps, const Parallelism& parallelism) {
  SourceMap& later = *maps[0];
  SourceMap& earlier = *maps[1];
  const Pieces pieces = parallelism.chainStep(later.segmentCount() + earlier.segmentCount());
  if (ModelStatus status = chainThroughInPieces(later, earlier, pieces); !status) return std::move(status).error();
  return std::move(later);
}

// Inputs with large mappings texts are decoded in pieces on the pool (and
// chained there); the merged map is the one a single thread makes.
TEST(MergeLargeInputs, DecodeInPiecesToTheSameMap) {
  std::string later, earlier;
  for (int l = 0; l < 12000; ++l) {
    later += l ? ";" : "";
    earlier += l ? ";" : "";
    for (int s = 0; s < 8; ++s) {
      later +=
          s ? std::string(",") + vlq(3) + "A" + "A" + vlq(1) : std::string("AA") + vlq(l ? 1 : 0) + vlq(l ? -7 : 0);
      earlier += s ? std::string(",") + vlq(2) + "A" + vlq(s % 2 ? 1 : -1) + vlq(1)
                   : std::string("AA") + vlq(l ? 1 : 0) + vlq(l ? -7 : 0);
    }
  }
  ASSERT_GE(later.size(), ParallelPolicy{}.decodeBytes);
  const std::vector<std::string> texts{
      R"({"mappings":")" + later + R"(","sources":["mid.js"]})",
      R"({"mappings":")" + earlier + R"(","sources":["/src/in.js"],"sourcesContent":["x"]})"};
  WorkPool pool(8);
  auto onThePool = mergeMapTexts(inputs(texts), Parallelism(pool));
  auto alone = mergeMapTexts(inputs(texts), Parallelism());
  ASSERT_TRUE(onThePool);
  ASSERT_TRUE(alone);
  EXPECT_EQ(onThePool.value(), alone.value());
  EXPECT_EQ(onThePool.value().segmentCount(), 12000u * 8u);
}

// Texts added one at a time, large ones read on the pool at once, merge to
// what a merge of the texts at hand on the calling thread gives; a read error
// names the lowest unreadable text, and a merge given up after some texts
// waits for their reads.
TEST(MapChain, TextsReadAsTheyComeGiveTheSameMap) {
  std::string big = R"({"mappings":"AAAA)";
  for (int i = 0; i < 60000; ++i) big += ";AAAA";
  big += R"(","sources":["x.js"],"sourcesContent":[")" + std::string(300000, 'c') + R"("]})";
  ASSERT_GE(big.size(), ParallelPolicy{}.earlyReadBytes);
  const std::vector<std::string> texts{big, kA, big, kB};

  MapChain coming(Parallelism::process());
  coming.expect(texts.size());
  for (const std::string& text : texts) coming.add(InputText::copyOf(text));
  auto merged = coming.merge();
  auto expected = mergeMapTexts(inputs(texts), Parallelism());
  ASSERT_TRUE(merged);
  ASSERT_TRUE(expected);
  EXPECT_EQ(merged.value().map, expected.value());

  const std::vector<std::string> bad{big, "{}", big + " x", "["};
  MapChain failing(Parallelism::process());
  failing.expect(bad.size());
  for (const std::string& text : bad) failing.add(InputText::copyOf(text));
  auto failed = failing.merge();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().detail->rfind("input map 1: missing field `mappings`", 0), 0u) << *failed.error().detail;

  MapChain givenUp(Parallelism::process());
  givenUp.expect(3);
  givenUp.add(InputText::copyOf(big));
  givenUp.add(InputText::copyOf(big));
}

// Large chaining steps run on the pool; the result equals the one-thread chain.
TEST(ChainMaps, LargeStepsOnThePoolGiveTheSameMap) {
  // The later map walks each original line column by column; the earlier
  // map's lines are written in descending column order, so they need sorting.
  std::string later, earlier;
  for (int l = 0; l < 3000; ++l) {
    later += l ? ";" : "";
    earlier += l ? ";" : "";
    for (int s = 0; s < 40; ++s) {
      later +=
          s ? std::string(",") + vlq(1) + "A" + "A" + vlq(2) : std::string("AA") + vlq(l ? 1 : 0) + vlq(l ? -78 : 0);
      earlier += s ? std::string(",") + vlq(-2) + "AA" + vlq(1)
                   : vlq(80) + std::string("A") + vlq(l ? 1 : 0) + vlq(l ? -39 : 0);
    }
  }
  const std::vector<std::string> texts{R"({"mappings":")" + later + R"(","sources":["e.js"],"names":[]})",
                                       R"({"mappings":")" + earlier + R"(","sources":["/o.js"],"names":["n"]})"};
  auto serial = decodedSlots(texts);
  auto parallel = decodedSlots(texts);
  ASSERT_EQ(serial.size(), 2u);
  WorkPool pool(8);
  auto one = chainPair(serial, Parallelism());
  auto many = chainPair(parallel, Parallelism(pool));
  ASSERT_TRUE(one);
  ASSERT_TRUE(many);
  EXPECT_GE(one.value().segmentCount(), ParallelPolicy{}.chainSegments);
  EXPECT_EQ(one.value(), many.value());
  EXPECT_TRUE(pool.isStarted());
  // Every position of the later map resolves in the earlier one.
  std::size_t mapped = 0;
  for (const GeneratedLine& line : one.value().lines) {
    for (const Segment& segment : one.value().segments(line)) mapped += segment.hasOriginal();
  }
  EXPECT_EQ(mapped, one.value().segmentCount());

  // A later map whose store does not hold its lines in order (a second
  // decoding appended to line 0, whose run moved to the end) is chained in
  // one pass instead of by runs of the store.
  auto serialMoved = decodedSlots(texts);
  auto parallelMoved = decodedSlots(texts);
  const std::vector<Text> sources{Text::copyOf("e.js")};
  for (auto* slots : {&serialMoved, &parallelMoved}) {
    SourceMap& map = *(*slots)[0];
    ASSERT_TRUE(decodeMappings(map, "gDAAC", sources, {}, {}, 0, 0));
    ASSERT_NE(map.lines[0].first, 0u);
  }
  auto oneMoved = chainPair(serialMoved, Parallelism());
  auto manyMoved = chainPair(parallelMoved, Parallelism(pool));
  ASSERT_TRUE(oneMoved);
  ASSERT_TRUE(manyMoved);
  EXPECT_EQ(oneMoved.value(), manyMoved.value());
}

}  // namespace
}  // namespace vornik
