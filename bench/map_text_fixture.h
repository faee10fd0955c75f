#pragma once
// Whole input map texts for the benchmarks: a synthetic mappings text plus
// sourcesContent taken from real JavaScript found on this machine.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "mappings_fixture.h"

namespace vornik::bench {

// Up to `bytes` of real JavaScript (npm's own sources), or generated code when
// none is found.
inline std::string realCode(std::size_t bytes) {
  std::string code;
  std::error_code ec;
  for (const char* root : {"/usr/lib/node_modules/npm", "/usr/local/lib/node_modules/npm"}) {
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator() && code.size() < bytes; it.increment(ec)) {
      if (!it->is_regular_file() || it->path().extension() != ".js") continue;
      std::ifstream in(it->path(), std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      code += text.str();
    }
    if (code.size() >= bytes) break;
  }
  while (code.size() < bytes) code += "function f(a, b) {\n\treturn \"x\" + a * b; // \xC3\xA9\n}\n";
  code.resize(bytes);
  // Do not cut a UTF-8 sequence in two.
  while (!code.empty() && (static_cast<unsigned char>(code.back()) & 0xC0) == 0x80) code.pop_back();
  if (!code.empty() && static_cast<unsigned char>(code.back()) >= 0xC0) code.pop_back();
  return code;
}

inline void appendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (b < 0x20) {
      out += "\\u00";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += c;
    }
  }
  out += '"';
}

// A Revision 3 map text of about `mappingsBytes` of mappings and
// `contentBytes` of sourcesContent.
inline std::string makeMapText(std::size_t mappingsBytes, std::size_t contentBytes, std::uint32_t seed = 7) {
  const MappingsFixture mappings = makeMappings(mappingsBytes, 50, 2000, seed);
  const std::string code = realCode(contentBytes);
  std::string json = R"({"version":3,"file":"out.js","sources":[)";
  for (std::size_t i = 0; i < mappings.sources; ++i) {
    if (i) json += ',';
    json += "\"src/file" + std::to_string(i) + ".js\"";
  }
  json += R"(],"names":[)";
  for (std::size_t i = 0; i < mappings.names; ++i) {
    if (i) json += ',';
    json += "\"name" + std::to_string(i) + "\"";
  }
  json += R"(],"mappings":")" + mappings.text + R"(","sourcesContent":[)";
  const std::size_t per = code.size() / mappings.sources;
  for (std::size_t i = 0; i < mappings.sources; ++i) {
    if (i) json += ',';
    appendJsonString(json, std::string_view(code).substr(i * per, per));
  }
  json += "]}";
  return json;
}

}  // namespace vornik::bench
