// A merge run in steps (MapChain::proceed), as a caller that answers the
// merge's calls itself drives it: each step on a thread of its own, a tree's
// maps given once the whole level is known. It gives what merge() gives, and
// a stop ends it at any step.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "format/document_writer.h"
#include "format/encoded_map.h"
#include "merge/map_chain.h"
#include "merge_texts.h"

namespace vornik {
namespace {

// Both ways of merging fill one of these, so a test can compare them field by field. A failed
// merge leaves its message in document, which keeps a failure from passing for an empty result.
struct Outcome {
  std::string document;  // or the error's message
  std::optional<MapError> error;
  std::vector<MergeWarning> warnings;
  std::vector<std::string> offered;  // path<importer:depth
};

// A missing importer reads like an empty one: "a.js" at depth 1 without an importer gives
// "a.js<:1".
std::string describe(const SourceRequest& request) {
  return request.path + "<" + request.importer.value_or("") + ":" + std::to_string(request.depth);
}

// Takes the result by value, so a bare MapError from giveMap() can be passed too and converts to a
// failed Result.
void take(Result<MergedMap, MapError> merged, Outcome& outcome) {
  if (!merged) {
    outcome.document = mapErrorMessage(merged.error());
    outcome.error = merged.error();
    return;
  }
  EncodedMap encoded = encodeMappings(merged.value().map);
  // The ignore list is held beside the map, so it has to be copied in before the document is
  // written; otherwise a difference in it would go unnoticed.
  encoded.ignoreList = merged.value().ignoreList;
  outcome.document = std::string(writeJsonDocument(encoded).view());
}

// The count is announced before the first text is added. Texts go from the latest map to the
// earliest, as kMinified before kBundle.
void addTexts(MapChain& chain, const std::vector<std::string>& texts) {
  chain.expect(texts.size());
  for (const std::string& text : texts) chain.add(InputText::copyOf(text));
}

// Gives the outcome the stepped runs are measured against. The table answers the merge's calls
// from maps and records its warnings and requests, which are read once merge() has returned.
Outcome mergeAtOnce(const std::vector<std::string>& texts, const std::map<std::string, std::string>& maps,
                    const MergeOptions& options, const Parallelism& parallelism) {
  MapChain chain(parallelism, options);
  addTexts(chain, texts);
  testing_support::TableCalls calls(maps);
  Outcome outcome;
  take(chain.merge(&calls), outcome);
  outcome.warnings = calls.warnings;
  for (const SourceRequest& request : calls.offered) outcome.offered.push_back(describe(request));
  return outcome;
}

// How the steps are run.
struct Driver {
  bool oneStep;    // proceed() returns after each step
  bool onThreads;  // each proceed() on a new thread
};

// Calls proceed() until it reports Done, answering each wait in between. A map that giveMap()
// refuses ends the run early with that error.
Outcome mergeInSteps(const std::vector<std::string>& texts, const std::map<std::string, std::string>& maps,
                     const MergeOptions& options, const Parallelism& parallelism, Driver driver) {
  MapChain chain(parallelism, options);
  addTexts(chain, texts);
  Outcome outcome;
  for (;;) {
    MergeWait wait = MergeWait::Work;
    if (driver.onThreads) {
      // Joining at once means only one thread touches the chain at a time, and makes the write to
      // wait visible here.
      std::thread([&] { wait = chain.proceed(driver.oneStep); }).join();
    } else {
      wait = chain.proceed(driver.oneStep);
    }
    switch (wait) {
      case MergeWait::Work: break;
      case MergeWait::Warnings:
        // Appended rather than assigned, so warnings from several waits add up in order.
        for (MergeWarning& warning : chain.takeWarnings()) outcome.warnings.push_back(std::move(warning));
        break;
      case MergeWait::Maps: {
        // The whole level is asked for before any map comes.
        const std::span<const SourceRequest> level = chain.sourcesToLoad();
        for (const SourceRequest& request : level) outcome.offered.push_back(describe(request));
        // Maps are given in ascending order because giveMap() refuses an index out of turn. A path
        // the table lacks is answered with nullopt, meaning no map.
        for (std::size_t i = 0; i < level.size(); ++i) {
          std::optional<InputText> text;
          if (auto it = maps.find(level[i].path); it != maps.end()) text = InputText::copyOf(it->second);
          if (std::optional<MapError> error = chain.giveMap(i, std::move(text))) {
            take(*error, outcome);
            return outcome;
          }
        }
        break;
      }
      case MergeWait::Done: take(chain.takeResult(), outcome); return outcome;
    }
  }
}

struct StepCase {
  const char* what;
  std::vector<std::string> texts;
  std::map<std::string, std::string> maps;
  MergeOptions options;
};

// The second segment, UCAI, decodes to 10, 1, 0, 4: generated column 10 comes from tsc/b.js 0:4.
const std::string kBundle = R"({"mappings":"AAAA,UCAI","sources":["tsc/a.js","tsc/b.js"],"names":[]})";
// Source names are relative to the map's own path, so "../src/b.ts" under tsc/b.js becomes
// src/b.ts, which has a map here and adds a level. Position 0:4 of tsc/b.js meets the segment IAAI
// at column 4 and leads on to src/b.ts 0:4. The ignoreList entry 3 lies past the single source of
// its map.
const std::map<std::string, std::string> kModules = {
    {"tsc/a.js", R"({"mappings":"AAAAA","sources":["../src/a.ts"],"names":["alpha"],"ignoreList":[3]})"},
    {"tsc/b.js", R"({"mappings":"AAAA,IAAI","sources":["../src/b.ts"],"names":[]})"},
    {"src/b.ts", R"({"mappings":"AAAA","sources":["b.orig"],"names":[]})"},
};
// Its segments point at columns 0 and 2 of bundle.js, both before column 10, so both fall in the
// part that comes from tsc/a.js.
const std::string kMinified = R"({"mappings":"AAAA,EAAE","sources":["bundle.js"],"names":[]})";

// Failing inputs are included because the steps must also reproduce merge()'s errors. In the
// cycle, "b.js" named under tsc/a.js means tsc/b.js, whose map leads back.
std::vector<StepCase> stepCases() {
  const MergeOptions warned{.ignoreList = true, .warnings = true};
  return {
      {"one text", {kBundle}, {}, {}},
      {"a chain with its warnings", {kMinified, kBundle, kBundle}, {}, warned},
      {"a tree of three levels", {kMinified, kBundle}, kModules, MergeOptions{.tree = true}},
      {"a tree with every option",
       {kBundle},
       kModules,
       MergeOptions{.keepNames = true, .dropUnreferenced = true, .ignoreList = true, .warnings = true, .tree = true}},
      {"a tree whose sources have no maps", {kBundle}, {}, MergeOptions{.tree = true}},
      {"a chain that does not read", {kBundle, R"({"sources":[]})"}, {}, warned},
      {"a tree map that does not read",
       {kBundle},
       {{"tsc/a.js", R"({"mappings":"AAAA","sources":["x"],"ignoreList":[7]})"}, {"tsc/b.js", "{"}},
       MergeOptions{.ignoreList = true, .warnings = true, .tree = true}},
      {"a cycle",
       {kBundle},
       {{"tsc/a.js", R"({"mappings":"AAAA","sources":["b.js"]})"},
        {"tsc/b.js", R"({"mappings":"AAAA","sources":["a.js"]})"}},
       MergeOptions{.tree = true}},
      {"a tree beyond maxMaps", {kBundle}, kModules, MergeOptions{.tree = true, .maxMaps = 1}},
  };
}

TEST(MergeSteps, GiveWhatMergeGives) {
  WorkPool pool(4);
  // A mergeBytes of 0 is meant to let even these tiny texts use the pool.
  const Parallelism parallelisms[] = {Parallelism(), Parallelism(pool, ParallelPolicy{.mergeBytes = 0})};
  for (const StepCase& c : stepCases()) {
    for (const Parallelism& parallelism : parallelisms) {
      const Outcome expected = mergeAtOnce(c.texts, c.maps, c.options, parallelism);
      for (Driver driver : {Driver{false, false}, Driver{true, false}, Driver{true, true}}) {
        const std::string label =
            std::string(c.what) + (driver.oneStep ? ", step by step" : "") + (driver.onThreads ? ", on threads" : "");
        const Outcome stepped = mergeInSteps(c.texts, c.maps, c.options, parallelism, driver);
        EXPECT_EQ(stepped.document, expected.document) << label;
        EXPECT_EQ(stepped.error, expected.error) << label;
        EXPECT_EQ(stepped.warnings, expected.warnings) << label;
        // merge() stops asking at the map beyond a limit; the level was asked for whole.
        if (!expected.error) {
          EXPECT_EQ(stepped.offered, expected.offered) << label;
        }
      }
    }
  }
}

TEST(MergeSteps, AMapGivenOutOfTurnIsRefused) {
  MapChain chain(Parallelism(), MergeOptions{.tree = true});
  addTexts(chain, {kBundle});
  // giveMap() returns an error when it refuses, so EXPECT_TRUE means refused here.
  EXPECT_TRUE(chain.giveMap(0, std::nullopt)) << "before the tree";
  ASSERT_EQ(chain.proceed(), MergeWait::Maps);
  EXPECT_TRUE(chain.giveMap(1, std::nullopt)) << "ahead of its turn";
  // The refused call for index 1 did not use up the turn of index 0.
  EXPECT_FALSE(chain.giveMap(0, std::nullopt));
  EXPECT_TRUE(chain.giveMap(0, std::nullopt)) << "twice";
  EXPECT_FALSE(chain.giveMap(1, std::nullopt));
  EXPECT_TRUE(chain.giveMap(2, std::nullopt)) << "past the level";
  // Neither source had a map, so there is no further level to ask for.
  EXPECT_EQ(chain.proceed(), MergeWait::Done);
  EXPECT_TRUE(chain.takeResult());
  EXPECT_FALSE(chain.takeResult()) << "taken already";
}

// Stops a merge after `steps` calls of proceed(true), answering each wait
// with nothing; the merge then ends with kStopped.
std::optional<MapError> stoppedAfter(std::size_t steps, const Parallelism& parallelism) {
  MapChain chain(parallelism, MergeOptions{.ignoreList = true, .warnings = true, .tree = true});
  addTexts(chain, {kMinified, kBundle});
  for (std::size_t i = 0; i < steps; ++i) {
    const MergeWait wait = chain.proceed(true);
    // The merge finished within the given steps, so there was nothing left to stop.
    if (wait == MergeWait::Done) return std::nullopt;
    if (wait == MergeWait::Warnings) chain.takeWarnings();
    if (wait == MergeWait::Maps) {
      for (std::size_t k = 0; k < chain.sourcesToLoad().size(); ++k) {
        // This refers into the chain's own request, so it is used before giveMap() changes the
        // chain.
        const std::string& path = chain.sourcesToLoad()[k].path;
        std::optional<InputText> text;
        if (auto it = kModules.find(path); it != kModules.end()) text = InputText::copyOf(it->second);
        EXPECT_FALSE(chain.giveMap(k, std::move(text)));
      }
    }
  }
  // Warnings already waiting may still be reported after the stop and are taken before the result.
  chain.stop();
  while (chain.proceed() == MergeWait::Warnings) chain.takeWarnings();
  Result<MergedMap, MapError> result = chain.takeResult();
  // A merge that succeeds despite the stop becomes an error other than kStopped, so the caller's
  // check fails instead of reading it as finished.
  if (result) return MapError{MapErrorKind::Internal, "merged"};
  return result.error();
}

TEST(MergeSteps, AStopEndsTheMergeAtAnyStep) {
  WorkPool pool(4);
  for (const Parallelism& parallelism : {Parallelism(), Parallelism(pool, ParallelPolicy{.mergeBytes = 0})}) {
    std::size_t steps = 0;
    // Each round replays a new chain one step further. If Done comes on the ninth call, the loop
    // breaks with steps at 9; the bound of 64 keeps it finite.
    for (; steps < 64; ++steps) {
      const std::optional<MapError> error = stoppedAfter(steps, parallelism);
      if (!error) break;  // the merge was over before the stop
      EXPECT_EQ(error->detail, kStopped) << "after " << steps << " steps";
    }
    // Read, decode, chain, the warnings, two levels of the tree with their maps, its merge, finish.
    EXPECT_GE(steps, 8u);
  }
}

// A large merge stopped from another thread, while its steps run on the
// pool, ends with kStopped or with its map, whenever the stop comes.
TEST(MergeSteps, AStopFromAnotherThreadEndsAMergeOnThePool) {
  std::string mappings;
  // Each line adds 20 bytes, 400,000 in all. Generated columns restart at 0, 1, 3, 6 on each line,
  // while the original column runs on by 6 a line.
  for (int line = 0; line < 20000; ++line) mappings += "AAAA,CAAC,EAAE,GAAG;";
  const std::string large = R"({"mappings":")" + mappings + R"(","sources":["a.js"],"names":[]})";
  WorkPool pool(4);
  const Parallelism parallelism(pool, ParallelPolicy{.mergeBytes = 0, .decodeBytes = 4096});
  for (int delay = 0; delay < 8; ++delay) {
    MapChain chain(parallelism);
    addTexts(chain, {large, large, large});
    std::thread stopper([&] {
      // Delays run from 0 to 1,400 microseconds, to vary where the stop lands.
      std::this_thread::sleep_for(std::chrono::microseconds(200 * delay));
      chain.stop();
    });
    const MergeWait wait = chain.proceed();
    // Joined before the assertion, which may return from the test: destroying a joinable
    // std::thread ends the program.
    stopper.join();
    ASSERT_EQ(wait, MergeWait::Done);
    Result<MergedMap, MapError> result = chain.takeResult();
    if (!result) {
      EXPECT_EQ(result.error().detail, kStopped);
    }
  }
}

}  // namespace
}  // namespace vornik
