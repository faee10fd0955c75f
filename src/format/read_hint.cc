/*
 * Guesses from a few cheap textual signs what a text that failed to read as a map is. The text is
 * trimmed first, and the checks then run in a fixed order on a view into the caller's bytes: JSON
 * brackets, code, path. The first match decides the hint.
 */
#include "format/read_hint.h"

#include <array>

namespace vornik {
namespace {

// The longest text taken for a file name.
constexpr std::size_t kLongestPath = 4096;

// How JavaScript (or a compiled module) commonly starts.
constexpr std::array<std::string_view, 22> kCodeStarts = {
    "\"use strict\"", "'use strict'",   "//",       "/*",      "(function", "!function",
    "function",       "async function", "(()",      "(async",  "var ",      "let ",
    "const ",         "import ",        "import{",  "export ", "export{",   "class ",
    "require(",       "module.exports", "exports.", "define(",
};

bool isSpace(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trimmed(std::string_view text) noexcept {
  // The mark must go first: it is not a space to isSpace, so it would stop the trimming and hide
  // the real first character.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte order mark
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool endsWith(std::string_view text, std::string_view end) noexcept {
  // Without the size test the subtraction would wrap and substr would throw, which ends the
  // program in a noexcept function.
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// One line without JSON's brackets and quotes that names a folder or a file
// of a build: "dist/app.js.map", "C:\\app\\a.map", "app.js.map".
bool looksLikePath(std::string_view text) noexcept {
  if (text.empty() || text.size() > kLongestPath) return false;
  for (const char c : text) {
    if (c == '\n' || c == '\r' || c == '{' || c == '}' || c == '[' || c == ']' || c == '"' || c == ';') return false;
  }
  const bool separated = text.find('/') != std::string_view::npos || text.find('\\') != std::string_view::npos;
  return separated || endsWith(text, ".map") || endsWith(text, ".json") || endsWith(text, ".js") ||
         endsWith(text, ".css");
}

bool looksLikeCode(std::string_view text) noexcept {
  // Searched for anywhere, since this comment usually stands at the end of the code.
  if (text.find("sourceMappingURL=") != std::string_view::npos) return true;
  for (const std::string_view start : kCodeStarts) {
    if (text.substr(0, start.size()) == start) return true;
  }
  return false;
}

}  // namespace

std::string notAMapHint(std::string_view text) {
  const std::string_view value = trimmed(text);
  if (!value.empty() && (value.front() == '{' || value.front() == '[')) return {};
  // Code is tested before paths because a line such as `import a from './b.js'` holds a slash and
  // would also pass as a path.
  if (looksLikeCode(value)) {
    return "this looks like JavaScript, not its map: `vornik-sourcemap chain <file>` and mergeFromFile of "
           "vornik-sourcemap/files follow its sourceMappingURL to its map";
  }
  if (looksLikePath(value)) {
    return "did you pass a file name? mergeMaps takes the maps' JSON texts: readFileSync(file, 'utf8')";
  }
  return {};
}

}  // namespace vornik
