#pragma once
// Normalisation of source paths before they enter a map's `sources`.

#include <optional>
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

// The form in which `path` is stored when sources are kept as the maps give
// them: a URL (a scheme of two or more characters, then ":") keeps its
// scheme, host, query and fragment, its path's "." and ".." segments removed
// as RFC 3986 removes them; an absolute path keeps its leading "/" (or its
// drive, "C:/"), its components joined by "/" with "." dropped and each ".."
// taking off the component before it, never above the root; a path with
// another ":" is kept as it is; a relative path is split and joined as
// storedSourcePath does, ".." kept. No "file://" prefix is removed and no
// project root applies.
std::string keptSourcePath(std::string_view path);
// True when keptSourcePath(path) == path, found without building it.
bool isKeptSourcePath(std::string_view path) noexcept;

// The position of the ":" that ends `path`'s URL scheme (a letter, then
// letters, digits, "+", "-" or ".", two characters or more, so that a drive
// letter is none), or 0 when it has none.
std::size_t urlSchemeLength(std::string_view path) noexcept;

// `reference`, a relative URL reference (no scheme), resolved against `base`
// as RFC 3986 (section 5.2) resolves it, when `base` is a URL whose part after
// the scheme starts with "/" ("webpack://app/src/a.js", "file:///x/a.js",
// "app:/x.js"); none for any other base.
std::optional<std::string> resolveUrl(std::string_view base, std::string_view reference);

// A map's `sourceRoot` joined to one of its sources as ECMA-426 joins them:
// the root, a "/" unless it ends with one, then the source. An empty root
// adds nothing (taken as no root: a "/" before every source would make each
// one absolute).
std::string joinSourceRoot(std::string_view root, std::string_view source);

// `path`, a source named by the map of the source `importer` (a stored path),
// resolved against the directory of `importer`. Under a URL importer (see
// resolveUrl) as a URL; with `keepPaths`, under an absolute importer as an
// absolute path (its root kept, no ".." above it); otherwise joined to it with
// each ".." taking off the component before it (a ".." above the root stays).
// A path that is absolute, has a "file://" prefix or a ":" is returned as it
// is.
std::string resolveAgainst(std::string_view importer, std::string_view path, bool keepPaths = false);

// What a stored path names, for telling two paths of one file apart from
// two files: `path` percent-decoded (but for "%2F" and "%5C", which stay, so
// that a name holding a separator stays one component) and normalised, each
// ".." taking off the component before it ("d/%2e%2e/x.js" names "x.js").
// Empty components stay, so "a://b" and "a:/b" name two things.
std::string sourceIdentity(std::string_view path);

}  // namespace vornik
