#pragma once
// Normalisation of source paths before they enter a map's `sources`.

#include <string>
#include <string_view>
#include <vector>

namespace vornik {

// The components of a path: cut at every "/" and "\", empty and "." parts
// dropped, ".." kept as it is.
std::vector<std::string_view> splitPath(std::string_view path);
// The components with one "/" between each two; no leading or trailing "/".
std::string joinPath(const std::vector<std::string_view>& components);
// `path` relative to `root`: one ".." per root component past the common
// prefix, then the rest of `path`.
std::vector<std::string_view> relativeToRoot(const std::vector<std::string_view>& path,
                                             const std::vector<std::string_view>& root);

// The form in which `path` is stored in `sources` of a map with `projectRoot`:
// a "file://" prefix (any case) removed; absolute and drive paths made relative
// to the root; paths with ":" kept unchanged; other paths split and joined.
std::string storedSourcePath(std::string_view path, std::string_view projectRoot);

// True when `path` is its own stored form, storedSourcePath(path, projectRoot)
// == path, found without building it: most paths a map meets, and every path
// already stored by a map with an empty root unless it starts with "file://".
bool isStoredSourcePath(std::string_view path, std::string_view projectRoot) noexcept;

// `path`, a source named by the map of the source `importer` (a stored path),
// resolved against the directory of `importer`: joined to it with each ".."
// taking off the component before it (a ".." above the root stays). A path
// that is absolute, has a "file://" prefix or a ":" is returned as it is.
std::string resolveAgainst(std::string_view importer, std::string_view path);

// What a stored path names, for telling two paths of one file apart from
// two files: `path` percent-decoded (but for "%2F" and "%5C", which stay, so
// that a name holding a separator stays one component) and normalised, each
// ".." taking off the component before it ("d/%2e%2e/x.js" names "x.js").
// Empty components stay, so "a://b" and "a:/b" name two things.
std::string sourceIdentity(std::string_view path);

}  // namespace vornik
