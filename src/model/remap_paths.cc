#include "model/remap_paths.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vornik {
namespace {

// What a reference is, in the order in which each holds more: a reference
// takes from its base whatever the kinds before its own lack.
enum class UriKind : std::uint8_t {
  Empty = 1,       // ""
  Hash,            // "#h"
  Query,           // "?q"
  RelativePath,    // "a/b"
  AbsolutePath,    // "/a/b"
  SchemeRelative,  // "//host/a"
  Absolute,        // "scheme://host/a", "file:..."
};

struct UriParts {
  UriKind kind = UriKind::Empty;
  std::string scheme;  // with its ":", empty but for Absolute
  std::string user;    // with its "@"
  std::string host;
  std::string port;  // with its ":"
  std::string path;  // always starts with "/"
  std::string query;
  std::string hash;
};

bool isSchemeChar(char c) noexcept {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '+' ||
         c == '.' || c == '-';
}

bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// The length of the run of `text` from `at` holding none of `stops`.
std::size_t runWithout(std::string_view text, std::size_t at, std::string_view stops) noexcept {
  std::size_t end = at;
  while (end < text.size() && stops.find(text[end]) == std::string_view::npos) ++end;
  return end - at;
}

// Takes the run from `at` that holds none of `stops`, moving `at` past it.
std::string takeRun(std::string_view text, std::size_t& at, std::string_view stops) {
  const std::size_t length = runWithout(text, at, stops);
  std::string run(text.substr(at, length));
  at += length;
  return run;
}

// "scheme://" at the start: one scheme character or more, then "://".
bool startsWithScheme(std::string_view text) noexcept {
  std::size_t end = 0;
  while (end < text.size() && isSchemeChar(text[end])) ++end;
  return end > 0 && text.substr(end, 3) == "://";
}

// Path, query and hash from `at`, each only where it starts there: a path
// only at a "/" (else the path is "/"), a query only at a "?", a hash only at
// a "#". Whatever stands at `at` that is none of them ends the reference:
// it and everything after it are dropped.
void takePathQueryHash(std::string_view text, std::size_t at, UriParts& parts) {
  parts.path = at < text.size() && text[at] == '/' ? takeRun(text, at, "?#") : "/";
  if (at < text.size() && text[at] == '?') parts.query = takeRun(text, at, "#");
  if (at < text.size() && text[at] == '#') parts.hash = std::string(text.substr(at));
}

// The parts of "scheme://user@host:port/path?query#hash" after the "//" at
// `at`. A port is ":" and digits; anything else after the host that is no
// path, query or hash ends the reference there.
void takeAuthorityAndRest(std::string_view text, std::size_t at, UriParts& parts) {
  const std::size_t userLength = runWithout(text, at, "@/#?");
  if (at + userLength < text.size() && text[at + userLength] == '@') {
    parts.user = std::string(text.substr(at, userLength + 1));
    at += userLength + 1;
  }
  parts.host = takeRun(text, at, ":/#?");
  if (at + 1 < text.size() && text[at] == ':' && isDigit(text[at + 1])) {
    std::size_t end = at + 1;
    while (end < text.size() && isDigit(text[end])) ++end;
    parts.port = std::string(text.substr(at, end - at));
    at = end;
  }
  takePathQueryHash(text, at, parts);
}

UriParts parseAbsolute(std::string_view text) {
  UriParts parts;
  parts.kind = UriKind::Absolute;
  const std::size_t colon = text.find(':');
  parts.scheme = std::string(text.substr(0, colon + 1));
  takeAuthorityAndRest(text, colon + 3, parts);
  return parts;
}

// "file:", then "//host" unless what follows "//" is a drive ("c:"), then the
// path up to a "?" or "#" (given a leading "/" when it has none).
UriParts parseFileUrl(std::string_view text) {
  UriParts parts;
  parts.kind = UriKind::Absolute;
  parts.scheme = "file:";
  std::size_t at = 5;
  if (text.substr(at, 2) == "//") {
    at += 2;
    const bool drive =
        at + 1 < text.size() && ((text[at] | 0x20) >= 'a' && (text[at] | 0x20) <= 'z') && text[at + 1] == ':';
    if (!drive) parts.host = takeRun(text, at, "/#?");
  }
  std::string path = takeRun(text, at, "#?");
  if (path.empty() || path[0] != '/') parts.path = '/';
  parts.path += path;
  if (at < text.size() && text[at] == '?') parts.query = takeRun(text, at, "#");
  if (at < text.size() && text[at] == '#') parts.hash = std::string(text.substr(at));
  return parts;
}

UriParts parseUri(std::string_view text) {
  if (text.substr(0, 2) == "//") {
    UriParts parts;
    takeAuthorityAndRest(text, 2, parts);
    parts.kind = UriKind::SchemeRelative;
    return parts;
  }
  UriParts parts;
  if (!text.empty() && text[0] == '/') {
    takePathQueryHash(text, 0, parts);
    parts.kind = UriKind::AbsolutePath;
    return parts;
  }
  if (text.substr(0, 5) == "file:") return parseFileUrl(text);
  if (startsWithScheme(text)) return parseAbsolute(text);
  // A relative reference: its path is what stands before a "?" or "#".
  std::size_t at = 0;
  parts.path = '/';
  parts.path += takeRun(text, at, "?#");
  if (at < text.size() && text[at] == '?') parts.query = takeRun(text, at, "#");
  if (at < text.size() && text[at] == '#') parts.hash = std::string(text.substr(at));
  parts.kind = text.empty()     ? UriKind::Empty
               : text[0] == '?' ? UriKind::Query
               : text[0] == '#' ? UriKind::Hash
                                : UriKind::RelativePath;
  return parts;
}

// `path` (which starts with "/") with its empty and "." components dropped
// and each ".." taking off the component before it. A ".." with nothing
// before it stays in a relative path and goes in any other. The result keeps
// a trailing "/" where the path ended in one (or in a ".." that took a
// component off), unless it ends in a ".." that stayed.
std::string normalizedPath(std::string_view path, bool relative) {
  std::vector<std::string_view> kept;
  std::size_t named = 0;  // components of `kept` that are no ".."
  bool trailingSlash = false;
  std::size_t start = 1;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view component = path.substr(start, end - start);
    start = end + 1;
    if (component.empty()) {
      trailingSlash = true;
      continue;
    }
    trailingSlash = false;
    if (component == ".") continue;
    if (component == "..") {
      if (named > 0) {
        trailingSlash = true;
        --named;
        kept.pop_back();
      } else if (relative) {
        kept.push_back(component);
      }
      continue;
    }
    kept.push_back(component);
    ++named;
  }
  std::string result;
  for (std::string_view component : kept) {
    result += '/';
    result += component;
  }
  const bool endsInDotDot = result.size() >= 3 && std::string_view(result).substr(result.size() - 3) == "/..";
  if (result.empty() || (trailingSlash && !endsInDotDot)) result += '/';
  return result;
}

// The folder of a path: up to its last "/", or all of it when it ends in "/..".
std::string_view folderOf(std::string_view path) noexcept {
  if (path.size() >= 3 && path.substr(path.size() - 3) == "/..") return path;
  return path.substr(0, path.rfind('/') + 1);
}

bool startsRelative(std::string_view text) noexcept {
  return !text.empty() && (text[0] == '.' || text[0] == '?' || text[0] == '#');
}

}  // namespace

std::string resolveRemapUri(std::string_view input, std::string_view base) {
  if (input.empty() && base.empty()) return "";
  UriParts url = parseUri(input);
  UriKind kind = url.kind;
  if (!base.empty() && kind != UriKind::Absolute) {
    UriParts from = parseUri(base);
    if (kind <= UriKind::Empty) url.hash = from.hash;
    if (kind <= UriKind::Hash) url.query = from.query;
    if (kind <= UriKind::RelativePath) {
      const std::string folder = normalizedPath(from.path, from.kind <= UriKind::RelativePath);
      url.path = url.path == "/" ? folder : std::string(folderOf(folder)) + url.path;
    }
    if (kind <= UriKind::AbsolutePath) {
      url.user = from.user;
      url.host = from.host;
      url.port = from.port;
    }
    url.scheme = from.scheme;
    kind = std::max(kind, from.kind);
  }
  url.path = normalizedPath(url.path, kind <= UriKind::RelativePath);
  const std::string queryHash = url.query + url.hash;
  switch (kind) {
    case UriKind::Hash:
    case UriKind::Query: return queryHash;
    case UriKind::RelativePath: {
      const std::string path = url.path.substr(1);
      if (path.empty()) return queryHash.empty() ? "." : queryHash;
      // A result that no longer shows it is relative gets a "./" when its
      // reference (the base, else the input) did.
      std::string result = startsRelative(base.empty() ? input : base) && !startsRelative(path) ? "./" : "";
      result += path;
      result += queryHash;
      return result;
    }
    case UriKind::AbsolutePath: return url.path + queryHash;
    default: return url.scheme + "//" + url.user + url.host + url.port + url.path + queryHash;
  }
}

std::string resolveRemapSource(std::string_view source, std::string_view sourceRoot, std::string_view mapUrl) {
  const std::string_view folder = mapUrl.substr(0, mapUrl.rfind('/') + 1);
  if (sourceRoot.empty()) return resolveRemapUri(source, folder);
  std::string joined(sourceRoot);
  joined += '/';
  joined += source;
  return resolveRemapUri(joined, folder);
}

}  // namespace vornik
