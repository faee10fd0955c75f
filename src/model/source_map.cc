#include "model/source_map.h"

#include <utility>

#include "model/source_path.h"

namespace vornik {

SourceMap SourceMap::deepCopy() const {
  SourceMap copy(projectRoot);
  copy.sources = sources;
  copy.sourcesContent = sourcesContent;
  copy.names = names;
  copy.lines = lines;
  return copy;
}

std::size_t SourceMap::segmentCount() const noexcept {
  std::size_t count = 0;
  for (const GeneratedLine& line : lines) count += line.segments.size();
  return count;
}

bool operator==(const SourceMap& a, const SourceMap& b) {
  return a.projectRoot == b.projectRoot && a.sources == b.sources &&
         a.sourcesContent == b.sourcesContent && a.names == b.names && a.lines == b.lines;
}

std::uint32_t internSource(SourceMap& map, const Text& path) {
  std::string stored = storedSourcePath(path.view(), map.projectRoot);
  // Most paths are already in their stored form: keep sharing the given text.
  if (stored == path.view()) return map.sources.intern(path);
  return map.sources.intern(Text::adopt(std::move(stored)));
}

std::uint32_t internName(SourceMap& map, const Text& name) { return map.names.intern(name); }

ModelStatus setSourceContent(SourceMap& map, std::uint32_t source, Text content) {
  if (source >= map.sources.size()) return ModelError{ModelErrorKind::SourceIndexOutOfRange, {}};
  if (source >= map.sourcesContent.size()) map.sourcesContent.resize(source + 1);
  map.sourcesContent[source] = std::move(content);
  return {};
}

}  // namespace vornik
