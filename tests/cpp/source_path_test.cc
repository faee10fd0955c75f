/*
 * Checks the functions that bring a source path into another form: the one a SourceMap stores, the
 * one it stores under keepPaths, a URL resolved against a base, a path behind a source root, its
 * components, and its identity. The parameterised suites send one case through the builder of the
 * form, the quick yes-or-no check and internSource, so the three have to agree. Two randomised
 * tests then compare each quick check with its builder on thousands of short paths. No state is
 * shared: each parameterised case builds its own map.
 */
#include "model/source_path.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "model/source_map.h"

namespace vornik {
namespace {

// One row of the stored-form tables: `path` interned into a map made with `root` has to be stored
// as `stored`. An empty root means that the path is not made relative to a directory.
struct StoredFormCase {
  const char* root;
  const char* path;
  const char* stored;
};

class StoredForm : public testing::TestWithParam<StoredFormCase> {};

TEST_P(StoredForm, IsWhatInternSourceStores) {
  const StoredFormCase& c = GetParam();
  EXPECT_EQ(storedSourcePath(c.path, c.root), c.stored);
  // The string_view makes this a comparison of characters, where two const char pointers would
  // compare addresses. The check has to say yes for "../a.js", which is stored unchanged, and no
  // for "/", which is stored as the empty string.
  EXPECT_EQ(isStoredSourcePath(c.path, c.root), c.stored == std::string_view(c.path));
  // Without a root, a stored form (none of these starts with "file://") is
  // stored as it is when it is interned again.
  if (std::string_view(c.root).empty()) {
    EXPECT_TRUE(isStoredSourcePath(c.stored, c.root)) << c.stored;
  }
  SourceMap map(c.root);
  // The first source of a fresh map gets index 0, even when its stored form is empty. The
  // assertion comes before sources[0] is read, so a wrong index ends the case there.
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

// With a root, an absolute path is written relative to it: "/etc/x" shares no component with
// "/home/u/proj", so three ".." climb out before "etc/x". The root itself becomes the empty
// string, and a relative path stays as it is. Drive letters compare by case: "c:" differs from
// "C:", hence two ".." before "c:/proj/a.js".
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
  // Holds the letters of "file", separators, dots, a colon and capitals, so that random draws can
  // form drive prefixes, dot components and near misses of "file:". There is no terminating zero,
  // so sizeof gives the number of characters to draw from.
  const char alphabet[] = {'a', 'C', '/', '\\', '.', ':', 'f', 'i', 'l', 'e', 'F'};
  // The fixed seed makes each run draw the same paths, so a failure can be repeated.
  std::mt19937 rng(5);
  for (int round = 0; round < 20000; ++round) {
    // Eight random characters would hardly ever spell the whole scheme, so every fifth round
    // starts with it: 4000 of the 20000 paths.
    std::string path = round % 5 == 0 ? "file://" : "";
    const std::size_t length = rng() % 9;
    for (std::size_t i = 0; i < length; ++i) path += alphabet[rng() % sizeof alphabet];
    const char* root = roots[rng() % 4];
    // An assertion rather than an expectation: the loop stops at the first path on which the two
    // disagree instead of printing thousands.
    ASSERT_EQ(isStoredSourcePath(path, root), storedSourcePath(path, root) == path)
        << "path " << path << " root " << root;
  }
}

// One row of the kept-form tables: the path as given and the form a map stores when keepPaths is
// set. There is no root here, since these cases use a map made without one.
struct KeptFormCase {
  const char* path;
  const char* kept;
};

class KeptForm : public testing::TestWithParam<KeptFormCase> {};

TEST_P(KeptForm, IsWhatAMapThatKeepsPathsStores) {
  const KeptFormCase& c = GetParam();
  EXPECT_EQ(keptSourcePath(c.path), c.kept);
  EXPECT_EQ(isKeptSourcePath(c.path), c.kept == std::string_view(c.path));
  // The kept form is a fixed point: a path already brought into it has to pass the check, or
  // interning a stored path again could change it.
  EXPECT_TRUE(isKeptSourcePath(c.kept)) << c.kept;
  SourceMap map;
  // Has to be set before the path is interned, since the form is settled when the source is
  // stored.
  map.rules.keepPaths = true;
  internSource(map, Text::copyOf(c.path));
  EXPECT_EQ(map.sources[0].view(), c.kept);
}

// Here the root of an absolute path survives and ".." is resolved, but never above the root: in
// "C:\src\..\..\a.js" the first ".." takes off "src", the second finds nothing, and "C:/a.js" is
// left. Exactly two leading slashes are kept as a server prefix, while three shrink to one.
INSTANTIATE_TEST_SUITE_P(
    Paths, KeptForm,
    testing::Values(KeptFormCase{"", ""}, KeptFormCase{"/", "/"}, KeptFormCase{"/home/u/a.js", "/home/u/a.js"},
                    KeptFormCase{"/home/u/./a.js", "/home/u/a.js"}, KeptFormCase{"/home/u/../a.js", "/home/a.js"},
                    KeptFormCase{"/../a.js", "/a.js"}, KeptFormCase{"/home//u/a.js/", "/home/u/a.js"},
                    KeptFormCase{"//server/share/a.js", "//server/share/a.js"}, KeptFormCase{"///x.js", "/x.js"},
                    KeptFormCase{"\\server\\x.js", "/server/x.js"},
                    KeptFormCase{"\\\\server\\share\\x.js", "//server/share/x.js"},
                    KeptFormCase{"C:\\src\\a.js", "C:/src/a.js"}, KeptFormCase{"C:\\src\\..\\..\\a.js", "C:/a.js"},
                    KeptFormCase{"C:/", "C:/"}, KeptFormCase{"C:x/y.js", "C:x/y.js"},
                    KeptFormCase{"1:/x.js", "1:/x.js"}));

// Scheme and host stay as written and dot segments are resolved in the path alone, so "?./b#../c"
// passes through untouched. Without a slash after the colon, as in "data:text/plain,./x" or
// "app:x/./y.js", nothing is normalised.
INSTANTIATE_TEST_SUITE_P(Urls, KeptForm,
                         testing::Values(KeptFormCase{"file:///home/u/a.js", "file:///home/u/a.js"},
                                         KeptFormCase{"FILE:///x.js", "FILE:///x.js"},
                                         KeptFormCase{"file://host/x.js", "file://host/x.js"},
                                         KeptFormCase{"file:///home/u/./src/../a.js", "file:///home/u/a.js"},
                                         KeptFormCase{"webpack://app/./src/a.js", "webpack://app/src/a.js"},
                                         KeptFormCase{"webpack:///src/a.js", "webpack:///src/a.js"},
                                         KeptFormCase{"webpack://app/../../a.js", "webpack://app/a.js"},
                                         KeptFormCase{"webpack://app", "webpack://app"},
                                         KeptFormCase{"app:/x/./y.js", "app:/x/y.js"},
                                         KeptFormCase{"http://h/./a.js?./b#../c", "http://h/a.js?./b#../c"},
                                         KeptFormCase{"data:text/plain,./x", "data:text/plain,./x"},
                                         KeptFormCase{"app:x/./y.js", "app:x/./y.js"}));

// A relative path has no root to resolve against, so its ".." components stay, unlike those of the
// absolute paths above.
INSTANTIATE_TEST_SUITE_P(Relative, KeptForm,
                         testing::Values(KeptFormCase{"./src//a.js", "src/a.js"},
                                         KeptFormCase{"src/lib/../a.js", "src/lib/../a.js"},
                                         KeptFormCase{"src\\lib\\a.js", "src/lib/a.js"},
                                         KeptFormCase{"../a.js", "../a.js"}));

TEST(KeptForm, QuickCheckAgreesWithTheKeptForm) {
  // Each start leads to a different kind of path: relative, absolute, server, drive, URL with a
  // host, a two-letter prefix that is no drive, and a file URL. The modulus 7 below has to match
  // their number.
  const char* const starts[] = {"", "/", "//", "C:", "x://h", "ab:", "file:///"};
  const char alphabet[] = {'a', 'C', '/', '\\', '.', ':', '?', '#'};
  std::mt19937 rng(7);
  for (int round = 0; round < 40000; ++round) {
    std::string path = starts[rng() % 7];
    const std::size_t length = rng() % 9;
    for (std::size_t i = 0; i < length; ++i) path += alphabet[rng() % sizeof alphabet];
    ASSERT_EQ(isKeptSourcePath(path), keptSourcePath(path) == path) << "path " << path;
    // Building the form twice gives the same as building it once, also for random input.
    ASSERT_EQ(keptSourcePath(keptSourcePath(path)), keptSourcePath(path)) << "path " << path;
  }
}

// RFC 3986, section 5.4: its examples of references resolved against
// http://a/b/c/d;p?q, the normal ones and those of dot segments and
// queries. (References with a scheme of their own are no relative ones.)
TEST(ResolveUrl, GivesTheExamplesOfRfc3986) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"g", "http://a/b/c/g"},
      {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"},
      {"//g", "http://g"},
      {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},
      {"#s", "http://a/b/c/d;p?q#s"},
      {"g#s", "http://a/b/c/g#s"},
      {"g?y#s", "http://a/b/c/g?y#s"},
      {";x", "http://a/b/c/;x"},
      {"g;x?y#s", "http://a/b/c/g;x?y#s"},
      {"", "http://a/b/c/d;p?q"},
      {".", "http://a/b/c/"},
      {"./", "http://a/b/c/"},
      {"..", "http://a/b/"},
      {"../", "http://a/b/"},
      {"../g", "http://a/b/g"},
      {"../..", "http://a/"},
      {"../../", "http://a/"},
      {"../../g", "http://a/g"},
      {"../../../g", "http://a/g"},
      {"../../../../g", "http://a/g"},
      {"/./g", "http://a/g"},
      {"/../g", "http://a/g"},
      {"g.", "http://a/b/c/g."},
      {".g", "http://a/b/c/.g"},
      {"g..", "http://a/b/c/g.."},
      {"..g", "http://a/b/c/..g"},
      {"./../g", "http://a/b/g"},
      {"./g/.", "http://a/b/c/g/"},
      {"g/./h", "http://a/b/c/g/h"},
      {"g/../h", "http://a/b/c/h"},
      {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
      {"g;x=1/../y", "http://a/b/c/y"},
      {"g?y/./x", "http://a/b/c/g?y/./x"},
      {"g#s/../x", "http://a/b/c/g#s/../x"},
  };
  // The base's last segment "d;p" is dropped before joining. For "../../../g" that gives
  // "/b/c/../../../g": two ".." take off "c" and "b", the third finds nothing, and "/g" remains.
  // The value_or text matches no expected result, so a missing result shows up as a readable
  // mismatch.
  for (const auto& [reference, resolved] : cases) {
    EXPECT_EQ(resolveUrl("http://a/b/c/d;p?q", reference).value_or("(none)"), resolved) << reference;
  }
  EXPECT_EQ(resolveUrl("http://a", "g").value_or("(none)"), "http://a/g") << "a host without a path";
  EXPECT_EQ(resolveUrl("webpack://app/./src/a.js", "../b.ts").value_or("(none)"), "webpack://app/b.ts");
  // These are refused as bases: plain paths, drive letters in either case, and schemes with no
  // slash after the colon.
  for (const char* base : {"a/b.js", "/a/b.js", "C:/a/b.js", "data:x", "app:x/y", "c:/a.js"}) {
    EXPECT_FALSE(resolveUrl(base, "g")) << base << " is no URL with a path";
  }
}

TEST(JoinSourceRoot, PutsTheRootBeforeTheSourceAsEcma426Does) {
  // The join is purely textual: a slash is added unless the root is empty or ends in one, and
  // nothing is normalised. So "src" and "/abs/a.ts" give a double slash, and "./" and "../" stay
  // for a later step to resolve.
  const std::vector<std::tuple<const char*, const char*, const char*>> cases = {
      {"src", "a.ts", "src/a.ts"},
      {"src/", "a.ts", "src/a.ts"},
      {"/abs/", "a.ts", "/abs/a.ts"},
      {"webpack://app/", "./a.ts", "webpack://app/./a.ts"},
      {"https://h/x", "../a.ts", "https://h/x/../a.ts"},
      {"src", "/abs/a.ts", "src//abs/a.ts"},
      {"", "a.ts", "a.ts"},
      {"r", "", "r/"},
  };
  for (const auto& [root, source, joined] : cases) EXPECT_EQ(joinSourceRoot(root, source), joined) << root;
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
  // Decoding comes before the dots are resolved: "d/%2e%2e/x.js" becomes "d/../x.js" and then
  // "x.js". It happens once, so "%252e%252e" ends as the literal "%2e%2e" and takes nothing off.
  // An escaped separator stays escaped, as decoding it would split one component in two, and
  // incomplete or non-hex escapes stay as text.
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
