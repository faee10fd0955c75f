/*
 * Checks how source paths from source maps are resolved, as tables of inputs and expected strings.
 * One parameterized test resolves a path or URL against a base; the other first puts a source root
 * before the path, then resolves the result against the location of the map. Each row runs as a
 * test of its own, so one failing row does not hide the others. The rows share no state and can
 * run in any order.
 */
#include "model/remap_paths.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace vornik {
namespace {

// Expected values are what @jridgewell/resolve-uri 3.1 and trace-mapping 0.3
// give for the same arguments; tests/js/remapping_paths.test.js checks many
// more against them through the drop-in.
struct UriCase {
  const char* input;
  // An empty base stands for none: the input is then only normalized.
  const char* base;
  const char* resolved;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of UriCase;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const UriCase& c, std::ostream* os) { *os << '"' << c.input << "\" against \"" << c.base << '"'; }

class RemapUri : public testing::TestWithParam<UriCase> {};

TEST_P(RemapUri, ResolvesAsResolveUriDoes) {
  const UriCase& c = GetParam();
  EXPECT_EQ(resolveRemapUri(c.input, c.base), c.resolved);
}

// The base loses what follows its last "/", then each ".." removes a folder. "../../a.js" against
// "dir/m.js" uses up "dir" with the first ".." and keeps the second, since a relative path has no
// root to stop at.
INSTANTIATE_TEST_SUITE_P(
    RelativePaths, RemapUri,
    testing::Values(UriCase{"a.js", "", "a.js"}, UriCase{"./a.js", "", "./a.js"}, UriCase{"../a.js", "", "../a.js"},
                    UriCase{"a/../../b.js", "", "../b.js"}, UriCase{"a.js", "dir/", "dir/a.js"},
                    UriCase{"a.js", "dir/file.js", "dir/a.js"}, UriCase{"./a.js", "./dir/m.js", "./dir/a.js"},
                    UriCase{"a.js", "./dir/m.js", "./dir/a.js"}, UriCase{"../a.js", "dir/m.js", "a.js"},
                    UriCase{"../../a.js", "dir/m.js", "../a.js"}, UriCase{"a.js", "../up/m.js", "../up/a.js"},
                    UriCase{"../a.js", "../up/m.js", "../a.js"}, UriCase{"dir/", "", "dir/"},
                    UriCase{"dir/..", "", "."}, UriCase{"dir/../..", "", ".."},
                    // a ":" without "//" is no scheme, and a drive no root
                    UriCase{"a:b/c", "", "a:b/c"}, UriCase{"C:/x/a.js", "", "C:/x/a.js"}));

// Here a ".." above the root is dropped: "../../a.js" against "/root/m.js" gives "/a.js". An input
// starting with "/" keeps the scheme, user, host and port of the base, one starting with "//" only
// its scheme.
INSTANTIATE_TEST_SUITE_P(AbsolutePathsAndUrls, RemapUri,
                         testing::Values(UriCase{"/abs/./x/../a.js", "", "/abs/a.js"},
                                         UriCase{"a.js", "/root/m.js", "/root/a.js"},
                                         UriCase{"../../a.js", "/root/m.js", "/a.js"},
                                         UriCase{"a.js", "http://h.com/x/m.js", "http://h.com/x/a.js"},
                                         UriCase{"/a.js", "http://u@h.com:80/x/m.js?q#h", "http://u@h.com:80/a.js"},
                                         UriCase{"//cdn.com/a.js", "https://h.com/", "https://cdn.com/a.js"},
                                         UriCase{"//cdn.com/a.js", "", "//cdn.com/a.js"},
                                         UriCase{"../a.js", "webpack://app/./src/m.js", "webpack://app/a.js"},
                                         UriCase{"http://h.com/a/../../b", "", "http://h.com/b"},
                                         // what follows a host that is no port, path, query or hash is dropped
                                         UriCase{"http://h.com:8a/x", "", "http://h.com:8/"}));

INSTANTIATE_TEST_SUITE_P(FileUrls, RemapUri,
                         testing::Values(UriCase{"file:///tmp/a.js", "", "file:///tmp/a.js"},
                                         UriCase{"file://C:/x/a.js", "", "file:///C:/x/a.js"},
                                         UriCase{"file:a.js", "", "file:///a.js"},
                                         UriCase{"x.js", "file:///tmp/dir/m.js", "file:///tmp/dir/x.js"}));

// These inputs have no path, so the base keeps its file name. A new query replaces that of the
// base, while a hash alone leaves the query in place.
INSTANTIATE_TEST_SUITE_P(EmptyQueryAndHash, RemapUri,
                         testing::Values(UriCase{"", "", ""}, UriCase{"", "dir/m.js", "dir/m.js"},
                                         UriCase{"?v=1", "dir/m.js", "dir/m.js?v=1"},
                                         UriCase{"#top", "dir/m.js?x", "dir/m.js?x#top"}));

struct SourceCase {
  const char* source;
  // Joined to the source with one "/", whether or not it ends in one; an empty root adds none, so
  // the source stays relative.
  const char* sourceRoot;
  const char* mapUrl;
  const char* resolved;
};
void PrintTo(const SourceCase& c, std::ostream* os) {
  *os << '"' << c.source << "\" under \"" << c.sourceRoot << "\" at \"" << c.mapUrl << '"';
}

class RemapSource : public testing::TestWithParam<SourceCase> {};

TEST_P(RemapSource, JoinsTheRootAndResolvesAgainstTheMapsFolder) {
  const SourceCase& c = GetParam();
  EXPECT_EQ(resolveRemapSource(c.source, c.sourceRoot, c.mapUrl), c.resolved);
}

// For the last row, "r" and "a.js" join to "r/a.js", which against "d/m.js" gives "d/r/a.js". A
// root that is a URL or starts with "/" makes the joined path absolute, so the folder of the map
// no longer matters.
INSTANTIATE_TEST_SUITE_P(Cases, RemapSource,
                         testing::Values(SourceCase{"a.js", "src", "", "src/a.js"},
                                         SourceCase{"a.js", "src/", "", "src/a.js"},
                                         SourceCase{"a.js", "/r", "", "/r/a.js"},
                                         SourceCase{"a.js", "http://cdn.com/r", "dir/m.js", "http://cdn.com/r/a.js"},
                                         SourceCase{"../a.js", "", "dir/sub/m.js.map", "dir/a.js"},
                                         SourceCase{"a.js", "", "m.js", "a.js"},
                                         SourceCase{"a.js", "r", "d/m.js", "d/r/a.js"}));

}  // namespace
}  // namespace vornik
