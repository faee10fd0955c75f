#include "model/source_path.h"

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

std::string resolveAgainst(std::string_view importer, std::string_view path) {
  if (path.empty() || hasFileUrlPrefix(path) || isAbsolute(path) || path.find(':') != std::string_view::npos) {
    return std::string(path);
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
