#include "model/source_path.h"

#include <algorithm>
#include <cstddef>

namespace vornik {
namespace {

constexpr std::string_view kFileUrlPrefix = "file://";

bool isSeparator(char c) noexcept { return c == '/' || c == '\\'; }
bool isAsciiLetter(char c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char asciiLower(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool hasFileUrlPrefix(std::string_view path) noexcept {
  if (path.size() < kFileUrlPrefix.size()) return false;
  for (std::size_t i = 0; i < kFileUrlPrefix.size(); ++i) {
    if (asciiLower(path[i]) != kFileUrlPrefix[i]) return false;
  }
  return true;
}

// "/x", "\x" and drive paths such as "C:\x" or "c:/x" (at least 4 bytes).
bool isAbsolute(std::string_view path) noexcept {
  if (isSeparator(path[0])) return true;
  return path.size() >= 4 && path[1] == ':' && isSeparator(path[2]) && isAsciiLetter(path[0]);
}

// True when splitting and joining the (non-empty) path gives it back: no "\",
// no empty component (no leading, trailing or doubled "/") and no ".".
bool joinsToItself(std::string_view path) noexcept {
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size()) {
      if (path[i] == '\\') return false;
      if (path[i] != '/') continue;
    }
    const std::string_view component = path.substr(start, i - start);
    if (component.empty() || component == ".") return false;
    start = i + 1;
  }
  return true;
}

// The value of a hexadecimal digit, or -1.
int hexDigit(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  const char lower = asciiLower(c);
  return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// `path` with each "%XX" replaced by its byte, once, but for the separators.
std::string percentDecoded(std::string_view path) {
  std::string decoded;
  decoded.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '%' && i + 2 < path.size() && hexDigit(path[i + 1]) >= 0 && hexDigit(path[i + 2]) >= 0) {
      const char byte = static_cast<char>(hexDigit(path[i + 1]) * 16 + hexDigit(path[i + 2]));
      if (!isSeparator(byte)) {
        decoded += byte;
        i += 2;
        continue;
      }
    }
    decoded += path[i];
  }
  return decoded;
}

// True when the components of `path` joined by "/" give it back and none of
// them is "..": no "\\", no empty component and no "." either.
bool isPlainPath(std::string_view path) noexcept {
  if (path.empty() || !joinsToItself(path)) return false;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    if (path.substr(start, i - start) == "..") return false;
    start = i + 1;
  }
  return true;
}

// The components of `path` with each ".." taking off the one before it, none
// above the root, joined by "/".
std::string joinResolved(const std::vector<std::string_view>& components) {
  std::vector<std::string_view> kept;
  for (std::string_view component : components) {
    if (component != "..") {
      kept.push_back(component);
    } else if (!kept.empty()) {
      kept.pop_back();
    }
  }
  return joinPath(kept);
}

// The root of an absolute path as it is kept: "//" for one that starts with
// exactly two separators (a network path), else "/"; "C:/" for a drive path.
// Sets `rest` to what follows the root.
std::string absoluteRoot(std::string_view path, std::string_view& rest) {
  if (!isSeparator(path[0])) {
    rest = path.substr(3);
    return std::string(path.substr(0, 2)) + "/";
  }
  std::size_t separators = 0;
  while (separators < path.size() && isSeparator(path[separators])) ++separators;
  rest = path.substr(separators);
  return separators == 2 ? "//" : "/";
}

// A URL cut into its parts: `scheme` up to and including the ":", the
// `authority` with its "//" (empty when it has none), the `path`, and the
// query and fragment after it (`tail`).
struct UrlParts {
  std::string_view scheme;
  std::string_view authority;
  std::string_view path;
  std::string_view tail;
};

// The parts of a URL whose part after the scheme starts with "/"; none for
// an opaque one.
std::optional<UrlParts> hierarchicalUrl(std::string_view url) noexcept {
  const std::size_t colon = urlSchemeLength(url);
  if (colon == 0 || colon + 1 >= url.size() || url[colon + 1] != '/') return std::nullopt;
  UrlParts parts;
  parts.scheme = url.substr(0, colon + 1);
  std::string_view rest = url.substr(colon + 1);
  if (rest.size() >= 2 && rest[1] == '/') {
    const std::size_t end = std::min(rest.find_first_of("/?#", 2), rest.size());
    parts.authority = rest.substr(0, end);
    rest.remove_prefix(end);
  }
  const std::size_t tail = std::min(rest.find_first_of("?#"), rest.size());
  parts.path = rest.substr(0, tail);
  parts.tail = rest.substr(tail);
  return parts;
}

// RFC 3986, section 5.2.4: the path with its "." and ".." segments removed.
std::string removeDotSegments(std::string_view input) {
  std::string output;
  while (!input.empty()) {
    if (input.starts_with("../")) {
      input.remove_prefix(3);
    } else if (input.starts_with("./")) {
      input.remove_prefix(2);
    } else if (input.starts_with("/./")) {
      input.remove_prefix(2);
    } else if (input == "/.") {
      input = "/";
    } else if (input.starts_with("/../") || input == "/..") {
      input = input.size() == 3 ? std::string_view("/") : input.substr(3);
      const std::size_t last = output.rfind('/');
      output.erase(last == std::string::npos ? 0 : last);
    } else if (input == "." || input == "..") {
      input = {};
    } else {
      const std::size_t next = input.find('/', 1);
      const std::size_t end = next == std::string_view::npos ? input.size() : next;
      output += input.substr(0, end);
      input.remove_prefix(end);
    }
  }
  return output;
}

// True when removeDotSegments(path) == path: no segment is "." or "..".
bool hasNoDotSegments(std::string_view path) noexcept {
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    const std::string_view segment = path.substr(start, i - start);
    if (segment == "." || segment == "..") return false;
    start = i + 1;
  }
  return true;
}

std::string joinUrl(const UrlParts& parts, std::string_view path, std::string_view tail) {
  std::string url;
  url.reserve(parts.scheme.size() + parts.authority.size() + path.size() + tail.size());
  url += parts.scheme;
  url += parts.authority;
  url += path;
  url += tail;
  return url;
}

}  // namespace

std::vector<std::string_view> splitPath(std::string_view path) {
  std::vector<std::string_view> components;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !isSeparator(path[i])) continue;
    std::string_view component = path.substr(start, i - start);
    if (!component.empty() && component != ".") components.push_back(component);
    start = i + 1;
  }
  return components;
}

std::string joinPath(const std::vector<std::string_view>& components) {
  std::string joined;
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (i > 0) joined += '/';
    joined += components[i];
  }
  return joined;
}

std::vector<std::string_view> relativeToRoot(const std::vector<std::string_view>& path,
                                             const std::vector<std::string_view>& root) {
  std::size_t common = 0;
  while (common < path.size() && common < root.size() && path[common] == root[common]) ++common;
  std::vector<std::string_view> relative(root.size() - common, std::string_view(".."));
  relative.insert(relative.end(), path.begin() + static_cast<std::ptrdiff_t>(common), path.end());
  return relative;
}

std::string storedSourcePath(std::string_view path, std::string_view projectRoot) {
  if (hasFileUrlPrefix(path)) path.remove_prefix(kFileUrlPrefix.size());
  if (path.empty()) return {};
  if (isAbsolute(path)) return joinPath(relativeToRoot(splitPath(path), splitPath(projectRoot)));
  // Anything with a scheme or a drive-like colon is kept byte for byte.
  if (path.find(':') != std::string_view::npos) return std::string(path);
  return joinPath(splitPath(path));
}

bool isStoredSourcePath(std::string_view path, std::string_view projectRoot) noexcept {
  // A prefixed path loses bytes, and no stored form holds "//" after them.
  if (hasFileUrlPrefix(path)) return false;
  if (path.empty()) return true;
  // Stored forms never start with a separator.
  if (isSeparator(path[0])) return false;
  // A drive path keeps its form only without a root: with one it gains ".."
  // or loses its drive.
  if (isAbsolute(path)) return projectRoot.empty() && joinsToItself(path);
  if (path.find(':') != std::string_view::npos) return true;
  return joinsToItself(path);
}

std::size_t urlSchemeLength(std::string_view path) noexcept {
  if (path.empty() || !isAsciiLetter(path[0])) return 0;
  for (std::size_t i = 1; i < path.size(); ++i) {
    const char c = path[i];
    if (c == ':') return i >= 2 ? i : 0;
    if (!isAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return 0;
  }
  return 0;
}

std::string keptSourcePath(std::string_view path) {
  if (path.empty()) return {};
  if (urlSchemeLength(path) != 0) {
    const std::optional<UrlParts> url = hierarchicalUrl(path);
    if (!url) return std::string(path);
    return joinUrl(*url, removeDotSegments(url->path), url->tail);
  }
  if (isAbsolute(path)) {
    std::string_view rest;
    std::string root = absoluteRoot(path, rest);
    return root + joinResolved(splitPath(rest));
  }
  if (path.find(':') != std::string_view::npos) return std::string(path);
  return joinPath(splitPath(path));
}

bool isKeptSourcePath(std::string_view path) noexcept {
  if (path.empty()) return true;
  if (urlSchemeLength(path) != 0) {
    const std::optional<UrlParts> url = hierarchicalUrl(path);
    return !url || hasNoDotSegments(url->path);
  }
  if (isAbsolute(path)) {
    std::size_t root = 0;
    if (isSeparator(path[0])) {
      while (root < path.size() && isSeparator(path[root])) ++root;
      if (root > 2 || path[0] != '/' || path[root - 1] != '/') return false;
    } else {
      if (path[2] != '/') return false;
      root = 3;
    }
    const std::string_view rest = path.substr(root);
    return rest.empty() || isPlainPath(rest);
  }
  if (path.find(':') != std::string_view::npos) return true;
  return joinsToItself(path);
}

std::optional<std::string> resolveUrl(std::string_view base, std::string_view reference) {
  const std::optional<UrlParts> url = hierarchicalUrl(base);
  if (!url) return std::nullopt;
  // The base's query stays for an empty reference and a fragment alone.
  const std::string_view query = url->tail.substr(0, url->tail.find('#'));
  if (reference.empty()) return joinUrl(*url, url->path, query);
  if (reference[0] == '#') return joinUrl(*url, url->path, std::string(query) + std::string(reference));
  if (reference[0] == '?') return joinUrl(*url, url->path, reference);
  // A reference with a host of its own keeps only the base's scheme.
  if (reference.starts_with("//")) return keptSourcePath(std::string(url->scheme) + std::string(reference));
  const std::size_t tail = std::min(reference.find_first_of("?#"), reference.size());
  const std::string_view path = reference.substr(0, tail);
  // The reference's path after the base's folder (RFC 3986, section 5.2.3).
  std::string merged;
  if (path[0] != '/') {
    if (!url->authority.empty() && url->path.empty()) {
      merged = "/";
    } else {
      const std::size_t slash = url->path.rfind('/');
      merged = url->path.substr(0, slash == std::string_view::npos ? 0 : slash + 1);
    }
  }
  merged += path;
  return joinUrl(*url, removeDotSegments(merged), reference.substr(tail));
}

std::string joinSourceRoot(std::string_view root, std::string_view source) {
  if (root.empty()) return std::string(source);
  std::string joined(root);
  if (root.back() != '/') joined += '/';
  joined += source;
  return joined;
}

std::string resolveAgainst(std::string_view importer, std::string_view path, bool keepPaths) {
  if (path.empty() || hasFileUrlPrefix(path) || isAbsolute(path) || path.find(':') != std::string_view::npos) {
    return std::string(path);
  }
  // A path under a URL is a URL reference: joined to the importer's folder,
  // its scheme and host kept.
  if (std::optional<std::string> url = resolveUrl(importer, path)) return std::move(*url);
  if (keepPaths && !importer.empty() && isAbsolute(importer)) {
    std::string_view rest;
    std::string root = absoluteRoot(importer, rest);
    std::vector<std::string_view> components = splitPath(rest);
    if (!components.empty()) components.pop_back();  // the importer's own name
    for (std::string_view component : splitPath(path)) components.push_back(component);
    return root + joinResolved(components);
  }
  std::vector<std::string_view> components = splitPath(importer);
  if (!components.empty()) components.pop_back();  // the importer's own name
  for (std::string_view component : splitPath(path)) {
    if (component == ".." && !components.empty() && components.back() != "..") {
      components.pop_back();
    } else {
      components.push_back(component);
    }
  }
  return joinPath(components);
}

std::string sourceIdentity(std::string_view path) {
  const std::string decoded = percentDecoded(path);
  std::vector<std::string_view> components;
  const std::string_view text = decoded;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !isSeparator(text[i])) continue;
    const std::string_view component = text.substr(start, i - start);
    start = i + 1;
    if (component == ".") continue;
    if (component == ".." && !components.empty() && components.back() != "..") {
      components.pop_back();
    } else {
      components.push_back(component);
    }
  }
  std::string identity;
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (i > 0) identity += '/';
    identity += components[i];
  }
  return identity;
}

}  // namespace vornik
