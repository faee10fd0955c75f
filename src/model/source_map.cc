/*
 * Builds, copies, measures and compares a source map kept as one flat segment store, into which
 * each generated line points by a start and a count. An append first brings the line's run to the
 * end of the store, so that the push extends that run and no other. Range marks sit in a parallel
 * byte array that may be shorter than the store, a missing byte reading as unmarked. Paths pass
 * through the map's rules before they are interned, and a content is accepted only for a source
 * already in the table.
 */
#include "model/source_map.h"

#include <algorithm>
#include <span>
#include <utility>

#include "model/source_path.h"

namespace vornik {

// Copies field by field, since the copy constructor is deleted: a new field has to be added here
// too. Store and lines are copied as they lie, holes included, so each run's `first` stays valid.
SourceMap SourceMap::deepCopy() const {
  SourceMap copy(projectRoot);
  copy.rules = rules;
  copy.sources = sources;
  copy.sourcesContent = sourcesContent;
  copy.names = names;
  copy.lines = lines;
  copy.segmentStore = segmentStore;
  copy.rangeSegments = rangeSegments;
  return copy;
}

// The returned reference lasts only until `lines` grows again.
GeneratedLine& SourceMap::openLineForAppend(std::size_t line) {
  if (lines.size() == line) {
    lines.emplace_back();
  } else if (lines.size() < line) {
    lines.resize(line + 1);
  }
  GeneratedLine& run = lines[line];
  if (run.count == 0) {
    run.first = static_cast<std::uint32_t>(segmentStore.size());
  } else if (run.first + run.count != segmentStore.size()) {
    // Only a second decoding into the same map appends to an earlier line:
    // move its run to the end, leaving a hole behind.
    const std::size_t from = run.first;
    // Taken before the copying, while the store's size is still where the moved run will start.
    // With a run of 2 at 0 and a store of 5, the run moves to 5 and 6, and slots 0 and 1 belong to
    // no line.
    run.first = static_cast<std::uint32_t>(segmentStore.size());
    // Unmarked appends may have left the flags short; padding them first makes each pushed flag
    // land at its segment's index.
    if (hasRanges()) rangeSegments.resize(segmentStore.size(), 0);
    for (std::size_t i = 0; i < run.count; ++i) {
      segmentStore.push_back(segmentStore[from + i]);
      if (hasRanges()) rangeSegments.push_back(rangeSegments[from + i]);
    }
  }
  return run;
}

void SourceMap::appendSegment(std::size_t line, const Segment& segment, bool range) {
  GeneratedLine& run = openLineForAppend(line);
  // Equal columns keep the order: after column 9, another 9 leaves the flag set and a 7 clears it.
  // Nothing here sets it again.
  if (run.isSorted && run.lastColumn > segment.generatedColumn) run.isSorted = false;
  segmentStore.push_back(segment);
  run.lastColumn = segment.generatedColumn;
  ++run.count;
  if (range || hasRanges()) markRange(segmentStore.size() - 1, range);
}

void SourceMap::markRange(std::size_t at, bool range) {
  // A missing flag already means unmarked, so clearing one needs no growth, and a map without
  // ranges keeps its array empty.
  if (!range && at >= rangeSegments.size()) return;
  if (rangeSegments.size() < segmentStore.size()) rangeSegments.resize(segmentStore.size(), 0);
  rangeSegments[at] = range ? 1 : 0;
}

std::size_t SourceMap::memoryBytes() const noexcept {
  std::size_t bytes = sizeof(SourceMap) + projectRoot.capacity() + sources.memoryBytes() + names.memoryBytes() +
                      sourcesContent.capacity() * sizeof(Text) + lines.capacity() * sizeof(GeneratedLine) +
                      segmentStore.capacity() * sizeof(Segment) + rangeSegments.capacity();
  for (const Text& content : sourcesContent) bytes += content.memoryBytes();
  return bytes;
}

// Sums the runs rather than taking the store's size, which also counts the holes that moved runs
// leave.
std::size_t SourceMap::segmentCount() const noexcept {
  std::size_t count = 0;
  for (const GeneratedLine& line : lines) count += line.count;
  return count;
}

namespace {

// Whether the texts are null (Text::null) at the same places; their bytes
// are compared apart.
bool sameNulls(std::span<const Text> a, std::span<const Text> b) noexcept {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const Text& x, const Text& y) { return x.isNull() == y.isNull(); });
}

}  // namespace

bool operator==(const SourceMap& a, const SourceMap& b) {
  if (!(a.projectRoot == b.projectRoot && a.rules == b.rules && a.sources == b.sources &&
        a.sourcesContent == b.sourcesContent && a.names == b.names && a.lines.size() == b.lines.size())) {
    return false;
  }
  if (!sameNulls(a.sources.entries(), b.sources.entries()) || !sameNulls(a.sourcesContent, b.sourcesContent)) {
    return false;
  }
  for (std::size_t i = 0; i < a.lines.size(); ++i) {
    const GeneratedLine& x = a.lines[i];
    const GeneratedLine& y = b.lines[i];
    if (x.lastColumn != y.lastColumn || x.isSorted != y.isSorted) return false;
    const auto xs = a.segments(x);
    const auto ys = b.segments(y);
    if (!std::equal(xs.begin(), xs.end(), ys.begin(), ys.end())) return false;
    // The segments compared equal above, so both runs have `count` entries and `k` stays inside
    // each.
    for (std::size_t k = 0; k < x.count; ++k) {
      if (a.isRange(x.first + k) != b.isRange(y.first + k)) return false;
    }
  }
  return true;
}

std::string storedSourcePath(const SourceMap& map, std::string_view path) {
  return map.rules.keepPaths ? keptSourcePath(path) : storedSourcePath(path, map.projectRoot);
}

// Has to branch on the same rule as storedSourcePath, because internSource skips the conversion on
// this answer.
bool isStoredSourcePath(const SourceMap& map, std::string_view path) noexcept {
  return map.rules.keepPaths ? isKeptSourcePath(path) : isStoredSourcePath(path, map.projectRoot);
}

std::uint32_t internSource(SourceMap& map, const Text& path) {
  // Most paths are already in their stored form: keep sharing the given text
  // (a null one among them, which stays null).
  if (isStoredSourcePath(map, path.view())) return map.sources.intern(path);
  std::string stored = storedSourcePath(map, path.view());
  // When the converted path comes out unchanged, the given text is still shared instead of a new
  // one being adopted.
  if (stored == path.view()) return map.sources.intern(path);
  return map.sources.intern(Text::adopt(std::move(stored)));
}

std::uint32_t internName(SourceMap& map, const Text& name) { return map.names.intern(name); }

ModelStatus setSourceContent(SourceMap& map, std::uint32_t source, Text content) {
  if (source >= map.sources.size()) return ModelError{ModelErrorKind::SourceIndexOutOfRange, {}};
  // Setting source 3 with one content stored grows the array to 4, with nulls at 1 to 3. The check
  // above keeps it from outgrowing `sources`.
  if (source >= map.sourcesContent.size()) map.sourcesContent.resize(source + 1, Text::null());
  Text& stored = map.sourcesContent[source];
  if (map.rules.keepKnownContents && content.isNull() && !stored.isNull()) return {};
  stored = std::move(content);
  return {};
}

}  // namespace vornik
