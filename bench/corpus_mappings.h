#pragma once
// The mappings texts of the corpus (`npm run corpus`) that the codec is
// measured on, read once from corpus/ (or $VORNIK_CORPUS) with their table
// sizes.

#include <simdjson.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace vornik::bench {

struct CorpusMappings {
  std::string path;  // relative to the corpus folder
  std::string text;  // the map's "mappings"
  std::size_t sources = 0;
  std::size_t names = 0;
};

inline std::filesystem::path corpusFolder() {
  if (const char* folder = std::getenv("VORNIK_CORPUS")) return folder;
  return std::filesystem::path(VORNIK_SOURCE_DIR) / "corpus";
}

// The maps at `relative` (a file, or a folder whose *.map files are taken in
// path order); none when the corpus is not there.
inline std::vector<CorpusMappings> corpusMappings(const std::string& relative) {
  namespace fs = std::filesystem;
  const fs::path root = corpusFolder();
  std::vector<fs::path> files;
  std::error_code error;
  if (fs::is_directory(root / relative, error)) {
    for (auto it = fs::recursive_directory_iterator(root / relative, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
      if (it->is_regular_file() && it->path().extension() == ".map") files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
  } else if (fs::is_regular_file(root / relative, error)) {
    files.push_back(root / relative);
  }
  std::vector<CorpusMappings> maps;
  simdjson::dom::parser parser;
  for (const fs::path& file : files) {
    simdjson::dom::element doc;
    if (parser.load(file.string()).get(doc)) continue;
    std::string_view mappings;
    simdjson::dom::array sources, names;
    if (doc["mappings"].get(mappings) || doc["sources"].get(sources)) continue;
    CorpusMappings map{fs::relative(file, root).string(), std::string(mappings), sources.size(), 0};
    if (!doc["names"].get(names)) map.names = names.size();
    maps.push_back(std::move(map));
  }
  return maps;
}

}  // namespace vornik::bench
