#pragma once
// Source paths as the remapping drop-in resolves them: the rules of
// @jridgewell/trace-mapping (a map's sources joined to its sourceRoot and
// resolved against the folder of the map's own location) over those of
// @jridgewell/resolve-uri, which the drop-in must give byte for byte.
//
// They differ from storedSourcePath (source_path.h) throughout: a URL keeps
// its scheme and host, an absolute path keeps its "/", "." and ".." are
// resolved, and a relative result starts with "./" where its input did.

#include <string>
#include <string_view>

namespace vornik {

// `input` resolved against `base`, each a URL ("scheme://"), a "file:" URL, a
// scheme-relative "//host" URL, an absolute path, a relative path, or a
// "?query" or "#hash" alone; either may be empty.
std::string resolveRemapUri(std::string_view input, std::string_view base);

// Where a map located at `mapUrl` (empty for a map given directly) finds its
// source `source`: "sourceRoot/source" (source alone with an empty
// sourceRoot), resolved against the part of `mapUrl` up to its last "/".
std::string resolveRemapSource(std::string_view source, std::string_view sourceRoot, std::string_view mapUrl);

}  // namespace vornik
