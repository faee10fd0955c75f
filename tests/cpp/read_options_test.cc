// The keys that the reader takes as fields only when asked (sourceRoot,
// debugId, rangeMappings).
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
  const InputText input = InputText::copyOf(json);
  std::optional<Result<VlqMap, ReadError>> first;
  for (JsonKernel kernel : runnableJsonKernels()) {
    Result<VlqMap, ReadError> read = readVlqMapWith(kernel, input, options);
    if (first) {
      EXPECT_EQ(read.ok(), first->ok()) << jsonKernelName(kernel);
      if (!read.ok() && !first->ok()) {
        EXPECT_EQ(read.error().message, first->error().message);
      }
    } else {
      first.emplace(std::move(read));
    }
  }
  return std::move(*first);
}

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
      {"each as a string", R"({"mappings":"","sourceRoot":"src/","debugId":"85314830-023f-4cf1-a267-535f4e37bb17",)"
                           R"("rangeMappings":"A;B"})",
       "src/", "85314830-023f-4cf1-a267-535f4e37bb17", "A;B"},
      {"an empty string is one", R"({"sourceRoot":"","mappings":"","rangeMappings":""})", "", std::nullopt, ""},
      {"null is no value", R"({"mappings":"","sourceRoot":null,"debugId":null,"rangeMappings":null})", std::nullopt,
       std::nullopt, std::nullopt},
      {"escapes are resolved", R"({"mappings":"","sourceRoot":"\u0073rc"})", "src", std::nullopt, std::nullopt},
      {"an index map's debugId", R"({"debugId":"x","sections":[]})", std::nullopt, "x", std::nullopt},
  };
  for (const FieldCase& c : cases) {
    Result<VlqMap, ReadError> read = readEverywhere(c.json, kAll);
    ASSERT_TRUE(read.ok()) << c.what << ": " << read.error().message;
    EXPECT_EQ(plain(read.value().sourceRoot), c.sourceRoot) << c.what;
    EXPECT_EQ(plain(read.value().debugId), c.debugId) << c.what;
    EXPECT_EQ(plain(read.value().rangeMappings), c.rangeMappings) << c.what;
    Result<VlqMap, ReadError> without = readEverywhere(c.json, ReadOptions{});
    ASSERT_TRUE(without.ok()) << c.what;
    EXPECT_FALSE(without.value().sourceRoot || without.value().debugId || without.value().rangeMappings) << c.what;
  }
  // Each option reads its own key alone.
  const std::string all = cases[0].json;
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

}  // namespace
}  // namespace vornik
