#include "merge/ignored_sources.h"

#include <string_view>

#include "model/mapping_line.h"
#include "model/source_path.h"

namespace vornik {
namespace {

std::string outOfRange(std::uint32_t entry, std::size_t sources) {
  return "ignoreList entry " + std::to_string(entry) + " is not below the " + std::to_string(sources) + " sources";
}

}  // namespace

std::optional<std::string> IgnoredSources::add(const VlqMap& record) {
  for (const VlqSection& section : record.sections) {
    if (std::optional<std::string> refused = add(section.map)) return refused;
  }
  if (!record.ignoreList) return std::nullopt;
  const std::size_t count = record.sources ? record.sources->size() : 0;
  for (std::uint32_t entry : *record.ignoreList) {
    if (entry >= count) return outOfRange(entry, count);
    const std::optional<Text>& path = (*record.sources)[entry];
    // Decoding stores each path the same way, with no project root.
    const std::string_view given = path ? path->view() : std::string_view();
    paths_.insert(keptPaths_ ? keptSourcePath(given) : storedSourcePath(given, ""));
  }
  return std::nullopt;
}

std::optional<MapError> IgnoredSources::addListed(std::size_t input, const VlqMap& record) {
  std::optional<std::string> refused = add(record);
  if (!refused) return std::nullopt;
  return MapError{MapErrorKind::Internal, "input map " + std::to_string(input) + ": " + *refused, input};
}

std::optional<MapError> IgnoredSources::addListed(const std::string& source, const VlqMap& record) {
  std::optional<std::string> refused = add(record);
  if (!refused) return std::nullopt;
  MapError error{MapErrorKind::Internal, "map of `" + source + "`: " + *refused};
  error.source = source;
  return error;
}

void IgnoredSources::addReached(const SourceMap& earlier, const std::vector<bool>& reached) {
  for (std::uint32_t i = 0; i < reached.size(); ++i) {
    if (reached[i]) paths_.insert(std::string(earlier.sources[i].view()));
  }
}

void IgnoredSources::carryThroughSource(const SourceMap& map, std::uint32_t source, const SourceMap& sourceMap) {
  if (!ignores(map, source)) return;
  std::vector<bool> reached(sourceMap.sources.size());
  for (const GeneratedLine& line : map.lines) {
    for (const Segment& segment : map.segments(line)) {
      if (segment.source != source) continue;
      std::optional<Segment> found = findInSortedLine(sourceMap, segment.originalLine, segment.originalColumn);
      if (found && found->hasOriginal() && found->source < reached.size()) reached[found->source] = true;
    }
  }
  addReached(sourceMap, reached);
}

bool IgnoredSources::ignores(const SourceMap& map, std::uint32_t source) const {
  return source < map.sources.size() && paths_.contains(std::string(map.sources[source].view()));
}

void IgnoredSources::carryThrough(const SourceMap& later, SourceMap& earlier) {
  if (paths_.empty()) return;
  std::vector<bool> ignored(later.sources.size());
  bool any = false;
  for (std::uint32_t i = 0; i < later.sources.size(); ++i) any |= (ignored[i] = ignores(later, i));
  if (!any) return;
  std::vector<bool> reached(earlier.sources.size());
  for (const GeneratedLine& line : later.lines) {
    for (const Segment& segment : later.segments(line)) {
      if (!segment.hasOriginal() || !ignored[segment.source]) continue;
      std::optional<Segment> found = lookupSegment(earlier, segment.originalLine, segment.originalColumn);
      if (found && found->hasOriginal() && found->source < reached.size()) reached[found->source] = true;
    }
  }
  addReached(earlier, reached);
}

std::vector<std::uint32_t> IgnoredSources::indicesIn(const SourceMap& map) const {
  std::vector<std::uint32_t> indices;
  for (std::uint32_t i = 0; i < map.sources.size(); ++i) {
    if (ignores(map, i)) indices.push_back(i);
  }
  return indices;
}

}  // namespace vornik
