#include "model/unreferenced.h"

#include <cstddef>

namespace vornik {
namespace {

// For each entry of a table of `size`, its new index (in the order of the
// entries kept) where `used` marks it, else kNoIndex.
std::vector<std::uint32_t> renumbered(const std::vector<bool>& used) {
  std::vector<std::uint32_t> remap(used.size(), kNoIndex);
  std::uint32_t next = 0;
  for (std::size_t i = 0; i < used.size(); ++i) {
    if (used[i]) remap[i] = next++;
  }
  return remap;
}

TextTable keptEntries(const TextTable& table, const std::vector<std::uint32_t>& remap) {
  TextTable kept;
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (remap[i] != kNoIndex) kept.intern(table[i]);
  }
  return kept;
}

// The contents of the sources kept, at their new indices. A source that had
// no entry keeps none: the list ends after the last kept source that had one.
std::vector<Text> keptContents(const std::vector<Text>& contents, const std::vector<std::uint32_t>& remap) {
  std::vector<Text> kept;
  for (std::size_t i = 0; i < contents.size() && i < remap.size(); ++i) {
    if (remap[i] == kNoIndex) continue;
    kept.resize(remap[i], Text::null());
    kept.push_back(contents[i]);
  }
  return kept;
}

}  // namespace

std::vector<std::uint32_t> dropUnreferenced(SourceMap& map) {
  std::vector<bool> usedSources(map.sources.size());
  std::vector<bool> usedNames(map.names.size());
  for (const GeneratedLine& line : map.lines) {
    for (const Segment& segment : map.segments(line)) {
      if (segment.hasOriginal()) usedSources[segment.source] = true;
      if (segment.hasName()) usedNames[segment.name] = true;
    }
  }
  const std::vector<std::uint32_t> sourceRemap = renumbered(usedSources);
  const std::vector<std::uint32_t> nameRemap = renumbered(usedNames);
  for (const GeneratedLine& line : map.lines) {
    for (Segment& segment : map.segments(line)) {
      if (segment.hasOriginal()) segment.source = sourceRemap[segment.source];
      if (segment.hasName()) segment.name = nameRemap[segment.name];
    }
  }
  map.sourcesContent = keptContents(map.sourcesContent, sourceRemap);
  map.sources = keptEntries(map.sources, sourceRemap);
  map.names = keptEntries(map.names, nameRemap);
  return sourceRemap;
}

}  // namespace vornik
