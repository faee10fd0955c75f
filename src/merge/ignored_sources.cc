/*
 * Gathers the paths of ignored sources in one set and spreads them from map to map. Record lists
 * are added first; then, before each chaining step, the ignored segments of the later map are
 * looked up in the earlier one, and the sources they hit join the set. Paths are only added, so an
 * earlier match still counts when the finished map is asked for its indices.
 */
#include "merge/ignored_sources.h"

#include <string_view>

#include "model/mapping_line.h"
#include "model/source_path.h"

namespace vornik {

void IgnoredSources::add(const VlqMap& record, MergeWarning& stale) {
  for (const VlqSection& section : record.sections) add(section.map, stale);
  if (!record.ignoreList) return;
  const std::size_t count = record.sources ? record.sources->size() : 0;
  for (std::uint32_t entry : *record.ignoreList) {
    if (entry >= count) {
      // The first dropped entry supplies the value and the number of sources, later ones only
      // raise the count: with 2 sources, the list 0, 5, 7 gives value 5, sources 2, count 2.
      if (stale.count++ == 0) {
        stale.value = entry;
        stale.sources = count;
      }
      continue;
    }
    const std::optional<Text>& path = (*record.sources)[entry];
    // Decoding stores each path the same way, with no project root.
    const std::string_view given = path ? path->view() : std::string_view();
    // The form must equal the one in the decoded map, since ignores() compares whole strings.
    paths_.insert(keptPaths_ ? keptSourcePath(given) : storedSourcePath(given, ""));
  }
}

std::optional<MergeWarning> IgnoredSources::addListed(std::size_t input, const VlqMap& record) {
  MergeWarning stale{MergeWarningKind::StaleIgnoreList, input};
  // add() knows the first dropped entry by a count of 0, so the count must start there.
  stale.count = 0;
  add(record, stale);
  if (stale.count == 0) return std::nullopt;
  return stale;
}

std::optional<MergeWarning> IgnoredSources::addListed(const std::string& source, const VlqMap& record) {
  MergeWarning stale{MergeWarningKind::StaleIgnoreList, std::nullopt};
  stale.source = source;
  stale.count = 0;
  add(record, stale);
  if (stale.count == 0) return std::nullopt;
  return stale;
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
      // The map is const here and the search relies on lines already sorted.
      std::optional<Segment> found = findInSortedLine(sourceMap, segment.originalLine, segment.originalColumn);
      if (found && found->hasOriginal() && found->source < reached.size()) reached[found->source] = true;
    }
  }
  addReached(sourceMap, reached);
}

bool IgnoredSources::ignores(const SourceMap& map, std::uint32_t source) const {
  // An index past the map's sources counts as not ignored.
  return source < map.sources.size() && paths_.contains(std::string(map.sources[source].view()));
}

void IgnoredSources::carryThrough(const SourceMap& later, SourceMap& earlier) {
  if (paths_.empty()) return;
  std::vector<bool> ignored(later.sources.size());
  bool any = false;
  // The |= does not short-circuit, so ignored[i] is filled for every source even after the first
  // hit.
  for (std::uint32_t i = 0; i < later.sources.size(); ++i) any |= (ignored[i] = ignores(later, i));
  if (!any) return;
  std::vector<bool> reached(earlier.sources.size());
  for (const GeneratedLine& line : later.lines) {
    for (const Segment& segment : later.segments(line)) {
      // hasOriginal() is tested first, so that only a segment with an original position has its
      // source used as an index.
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
