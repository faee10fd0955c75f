#include "model/chain_through.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "model/chain_steps.h"
#include "model/mapping_line.h"
#include "model/source_path.h"

namespace vornik {
namespace {

// For each source of `earlier`, its index in `later`'s table. A path that is
// its own stored form in `later` goes in with the hash `earlier` holds for it.
std::vector<std::uint32_t> internSources(SourceMap& later, const SourceMap& earlier) {
  std::vector<std::uint32_t> translation;
  translation.reserve(earlier.sources.size());
  later.sources.reserve(later.sources.size() + earlier.sources.size());
  for (std::size_t i = 0; i < earlier.sources.size(); ++i) {
    const Text& path = earlier.sources[i];
    translation.push_back(isStoredSourcePath(later, path.view()) ? later.sources.internEntryOf(earlier.sources, i)
                                                                 : internSource(later, path));
  }
  return translation;
}

// For each name of `earlier`, its index in `later`'s table.
std::vector<std::uint32_t> internNames(SourceMap& later, const SourceMap& earlier) {
  return later.names.internAll(earlier.names);
}

// The contents of `earlier` replace whatever `later` holds for the same sources.
ModelStatus takeContents(SourceMap& later, const SourceMap& earlier,
                         const std::vector<std::uint32_t>& sourceTranslation) {
  const std::size_t count = earlier.sourcesContent.size();
  for (std::size_t j = 0; j < count && j < sourceTranslation.size(); ++j) {
    if (ModelStatus status = setSourceContent(later, sourceTranslation[j], earlier.sourcesContent[j]); !status) {
      return status;
    }
  }
  return {};
}

// Rewrites the original positions of `segments` into those that `earlier`
// gives; `find` looks a position up in `earlier`.
template <class Find>
ModelStatus rewriteSegments(std::span<Segment> segments, const Find& find,
                            const std::vector<std::uint32_t>& sourceTranslation,
                            const std::vector<std::uint32_t>& nameTranslation, const ChainOptions& options) {
  // Without keepNames the later map's own name goes in every case: the name
  // at the earlier position is the one that belongs to the original code.
  const std::uint32_t noName = kNoIndex;
  for (Segment& segment : segments) {
    if (!segment.hasOriginal()) continue;
    const std::optional<Segment> found = find(segment.originalLine, segment.originalColumn);
    if (!found || !found->hasOriginal()) {
      segment.clearOriginal();
      continue;
    }
    if (found->source >= sourceTranslation.size()) {
      return ModelError{ModelErrorKind::SourceIndexOutOfRange, std::nullopt};
    }
    if (found->hasName() && found->name >= nameTranslation.size()) {
      return ModelError{ModelErrorKind::NameIndexOutOfRange, std::nullopt};
    }
    segment.source = sourceTranslation[found->source];
    segment.originalLine = found->originalLine;
    segment.originalColumn = found->originalColumn;
    segment.name = found->hasName() ? nameTranslation[found->name] : options.keepNames ? segment.name : noName;
  }
  return {};
}

// The same for every line of `later`, in line order.
template <class Find>
ModelStatus rewriteLines(SourceMap& later, const Find& find, const std::vector<std::uint32_t>& sourceTranslation,
                         const std::vector<std::uint32_t>& nameTranslation, const ChainOptions& options) {
  for (std::size_t l = 0; l < later.lines.size(); ++l) {
    if (ModelStatus status = rewriteSegments(later.segments(l), find, sourceTranslation, nameTranslation, options);
        !status) {
      return status;
    }
  }
  return {};
}

// The chain step of maps with range segments: a later map's range segments
// are chained on their own (chainRangesThrough); an earlier map's are looked
// up through a RangeLookup.
ModelStatus chainThroughRanges(SourceMap& later, SourceMap& earlier, const ChainOptions& options) {
  ChainTranslation translation;
  if (ModelStatus status = prepareChain(later, earlier, translation); !status) return status;
  for (std::size_t l = 0; l < earlier.lines.size(); ++l) sortSegments(earlier, l);
  translation.ranges.emplace(earlier);
  if (later.hasRanges()) return chainRangesThrough(later, translation, options);
  for (std::size_t l = 0; l < later.lines.size(); ++l) {
    if (ModelStatus status = rewriteChainedSegments(later.segments(l), earlier, translation, options); !status) {
      return status;
    }
  }
  return {};
}

}  // namespace

ModelStatus chainThrough(SourceMap& later, SourceMap& earlier, const ChainOptions& options) {
  if (later.hasRanges() || earlier.hasRanges()) return chainThroughRanges(later, earlier, options);
  ChainTranslation translation;
  if (ModelStatus status = prepareChain(later, earlier, translation); !status) return status;
  // Lines of `earlier` are sorted as lookups reach them (as lookupSegment does).
  SearchHint hint;
  auto find = [&](std::uint32_t line, std::uint32_t column) {
    if (line < earlier.lines.size() && !earlier.lines[line].isSorted) sortSegments(earlier, line);
    return findInSortedLine(earlier, line, column, hint);
  };
  return rewriteLines(later, find, translation.sources, translation.names, options);
}

ModelStatus prepareChain(SourceMap& later, const SourceMap& earlier, ChainTranslation& translation) {
  translation.sources = internSources(later, earlier);
  translation.names = internNames(later, earlier);
  return takeContents(later, earlier, translation.sources);
}

void prepareRanges(const SourceMap& earlier, ChainTranslation& translation) {
  if (earlier.hasRanges()) translation.ranges.emplace(earlier);
}

ModelStatus rewriteChainedSegments(std::span<Segment> segments, const SourceMap& earlier,
                                   const ChainTranslation& translation, const ChainOptions& options) {
  SearchHint hint;
  if (translation.ranges) {
    auto find = [&](std::uint32_t line, std::uint32_t column) -> std::optional<Segment> {
      std::optional<RangePiece> piece = translation.ranges->find(line, column, hint);
      if (!piece) return std::nullopt;
      return piece->mapped;
    };
    return rewriteSegments(segments, find, translation.sources, translation.names, options);
  }
  auto find = [&](std::uint32_t line, std::uint32_t column) { return findInSortedLine(earlier, line, column, hint); };
  return rewriteSegments(segments, find, translation.sources, translation.names, options);
}

}  // namespace vornik
