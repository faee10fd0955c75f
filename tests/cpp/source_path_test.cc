#include "model/source_path.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "model/source_map.h"

namespace vornik {
namespace {

struct StoredFormCase {
  const char* root;
  const char* path;
  const char* stored;
};

class StoredForm : public testing::TestWithParam<StoredFormCase> {};

TEST_P(StoredForm, IsWhatInternSourceStores) {
  const StoredFormCase& c = GetParam();
  EXPECT_EQ(storedSourcePath(c.path, c.root), c.stored);
  EXPECT_EQ(isStoredSourcePath(c.path, c.root), c.stored == std::string_view(c.path));
  // Without a root, a stored form (none of these starts with "file://") is
  // stored as it is when it is interned again.
  if (std::string_view(c.root).empty()) {
    EXPECT_TRUE(isStoredSourcePath(c.stored, c.root)) << c.stored;
  }
  SourceMap map(c.root);
  const std::uint32_t index = internSource(map, Text::copyOf(c.path));
  ASSERT_EQ(index, 0u);
  EXPECT_EQ(map.sources[0].view(), c.stored);
}

INSTANTIATE_TEST_SUITE_P(EmptyRoot, StoredForm,
                         testing::Values(StoredFormCase{"", "", ""}, StoredFormCase{"", "/", ""},
                                         StoredFormCase{"", "/home/u/a.js", "home/u/a.js"},
                                         StoredFormCase{"", "file:///home/u/a.js", "home/u/a.js"},
                                         StoredFormCase{"", "FILE:///x.js", "x.js"}, StoredFormCase{"", "file://", ""},
                                         StoredFormCase{"", "file://host/x.js", "host/x.js"},
                                         StoredFormCase{"", "./src//a.js", "src/a.js"},
                                         StoredFormCase{"", "src/lib/../a.js", "src/lib/../a.js"},
                                         StoredFormCase{"", "src\\lib\\a.js", "src/lib/a.js"},
                                         StoredFormCase{"", "../a.js", "../a.js"},
                                         StoredFormCase{"", "C:\\src\\a.js", "C:/src/a.js"},
                                         StoredFormCase{"", "\\server\\x.js", "server/x.js"},
                                         StoredFormCase{"", "C:/", "C:/"}, StoredFormCase{"", "C:x/y.js", "C:x/y.js"},
                                         StoredFormCase{"", "app:///./src/a.js", "app:///./src/a.js"},
                                         StoredFormCase{"", "1:/x.js", "1:/x.js"},  // a digit is no drive letter
                                         StoredFormCase{"", "src/\xC3\xA9/a.js", "src/\xC3\xA9/a.js"}));

INSTANTIATE_TEST_SUITE_P(ProjectRoot, StoredForm,
                         testing::Values(StoredFormCase{"/home/u/proj", "/home/u/proj/src/a.js", "src/a.js"},
                                         StoredFormCase{"/home/u/proj", "/home/u/other/b.js", "../other/b.js"},
                                         StoredFormCase{"/home/u/proj", "/etc/x", "../../../etc/x"},
                                         StoredFormCase{"/home/u/proj", "/home/u/proj", ""},
                                         StoredFormCase{"/home/u/proj", "/home/u", ".."},
                                         StoredFormCase{"/home/u/proj", "src/a.js", "src/a.js"},
                                         StoredFormCase{"C:\\proj", "c:\\proj\\a.js", "../../c:/proj/a.js"},
                                         StoredFormCase{"C:\\proj", "C:\\proj\\a.js", "a.js"}));

// The quick check agrees with building the stored form, for paths made of
// the bytes that matter to it.
TEST(StoredForm, QuickCheckAgreesWithTheStoredForm) {
  const char* const roots[] = {"", "/home/u", "C:\\proj", "a"};
  const char alphabet[] = {'a', 'C', '/', '\\', '.', ':', 'f', 'i', 'l', 'e', 'F'};
  std::mt19937 rng(5);
  for (int round = 0; round < 20000; ++round) {
    std::string path = round % 5 == 0 ? "file://" : "";
    const std::size_t length = rng() % 9;
    for (std::size_t i = 0; i < length; ++i) path += alphabet[rng() % sizeof alphabet];
    const char* root = roots[rng() % 4];
    ASSERT_EQ(isStoredSourcePath(path, root), storedSourcePath(path, root) == path)
        << "path " << path << " root " << root;
  }
}

TEST(SplitPath, DropsEmptyAndDotComponentsButKeepsDotDot) {
  EXPECT_EQ(splitPath("a//./b/../c\\"), (std::vector<std::string_view>{"a", "b", "..", "c"}));
  EXPECT_TRUE(splitPath("/./\\").empty());
  EXPECT_EQ(joinPath({}), "");
  EXPECT_EQ(joinPath({"a", "b"}), "a/b");
}

struct IdentityCase {
  const char* path;
  const char* identity;
};

// What a path names: escapes decoded once (but for those of separators),
// "." dropped and each ".." taking off the component before it.
TEST(SourceIdentity, IsThePathDecodedAndNormalised) {
  const std::vector<IdentityCase> cases = {
      {"x.js", "x.js"},
      {"d/%2e%2e/x.js", "x.js"},
      {"d/%2E%2e/d/%2e%2E/x.js", "x.js"},
      {"a/./b/../c.js", "a/c.js"},
      {"a\\b\\..\\c.js", "a/c.js"},
      {"../x.js", "../x.js"},
      {"a/../../x.js", "../x.js"},
      {"%78.js", "x.js"},
      {"%252e%252e/x.js", "%2e%2e/x.js"},
      {"a%2Fb.js", "a%2Fb.js"},
      {"a%5cb.js", "a%5cb.js"},
      {"x%", "x%"},
      {"x%4", "x%4"},
      {"x%g1.js", "x%g1.js"},
      {"webpack://app/x.js", "webpack://app/x.js"},
      {"webpack://app/d/../x.js", "webpack://app/x.js"},
      {"%e2%82%ac.js", "\xe2\x82\xac.js"},
      {"a/..", ""},
      {"", ""},
  };
  for (const IdentityCase& c : cases) EXPECT_EQ(sourceIdentity(c.path), c.identity) << c.path;
}

}  // namespace
}  // namespace vornik
