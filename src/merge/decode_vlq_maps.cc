#include "merge/decode_vlq_maps.h"

#include <cstdint>
#include <optional>

#include "base/lowest_failure.h"
#include "model/decode_mappings.h"
#include "model/index_map.h"
#include "model/range_mappings.h"

namespace vornik {
namespace {

ModelStatus decodeView(const VlqMapView& view, SourceMap& map, const Parallelism& parallelism, std::size_t allBytes) {
  ModelStatus status = decodeMappingsInPieces(map, view.mappings.view(), view.sources, view.sourcesContent, view.names,
                                              view.lineOffset.value_or(0), view.columnOffset.value_or(0),
                                              parallelism.decoding(view.mappings.size(), allBytes));
  if (!status || view.rangeMappings.empty()) return status;
  return markRangeMappings(map, view.rangeMappings.view(), view.lineOffset.value_or(0));
}

// The bytes of the mappings texts of `view`, its sections' included.
std::size_t mappingsBytes(const VlqMapView& view) {
  std::size_t bytes = view.mappings.size();
  for (const VlqSectionView& section : view.sections) bytes += mappingsBytes(section.map);
  return bytes;
}

// Decodes input `input` into `map`: an index map section by section, each
// added to the map it flattens to.
std::optional<MapError> decodeInput(std::size_t input, const VlqMapView& view, SourceMap& map,
                                    const Parallelism& parallelism, std::size_t allBytes) {
  const TableRules rules = map.rules;
  if (!view.indexMap) {
    ModelStatus status = decodeView(view, map, parallelism, allBytes);
    if (!status) return toMapError(input, status.error());
    return std::nullopt;
  }
  for (std::size_t k = 0; k < view.sections.size(); ++k) {
    SourceMap section;
    section.rules = rules;
    if (ModelStatus status = decodeView(view.sections[k].map, section, parallelism, allBytes); !status) {
      MapError error = toMapError(input, status.error());
      if (error.mappingsFault) error.mappingsFault->section = k;
      return error;
    }
    std::optional<SectionStart> end;
    if (k + 1 < view.sections.size()) end = view.sections[k + 1].start;
    if (ModelStatus status = appendSection(map, section, view.sections[k].start, end); !status) {
      return toMapError(input, status.error());
    }
  }
  return std::nullopt;
}

}  // namespace

Result<std::vector<SourceMap>, MapError> decodeVlqMaps(std::vector<VlqMapView>& views, const Parallelism& parallelism,
                                                       const TableRules& rules) {
  const std::size_t n = views.size();
  // A single view is decoded on the calling thread, in one pass at that.
  const Parallelism used = n < 2 ? Parallelism() : parallelism;
  // Views before a failure still decode (one of them may fail too); views
  // after it are skipped.
  std::size_t allBytes = 0;
  for (const VlqMapView& view : views) allBytes += mappingsBytes(view);
  struct Job {
    std::vector<VlqMapView>& views;
    const Parallelism& used;
    std::size_t allBytes;
    const TableRules& rules;
    LowestFailure<MapError> failure;
    // Decodes view i into `map`; false when it failed (recorded).
    bool decode(std::size_t i, SourceMap& map) {
      map.rules = rules;
      std::optional<MapError> error = decodeInput(i, views[i], map, used, allBytes);
      // The map holds what it needs of the view's texts, not the mappings.
      views[i].mappings = Text();
      views[i].sections.clear();
      if (!error) return true;
      failure.record(i, std::move(*error));
      return false;
    }
  } job{views, used, allBytes, rules, {}};
  std::vector<SourceMap> joined;
  joined.reserve(n);
  if (!used.perItemOnPool(n)) {
    // The calling thread alone: the maps go straight into the list.
    for (std::size_t i = 0; i < n; ++i) {
      if (!job.decode(i, joined.emplace_back())) break;
    }
  } else {
    // Each piece keeps its maps in the list of its first index; the lists
    // then join in index order, so the maps stand in input order.
    std::vector<std::vector<SourceMap>> pieces(n);
    struct Shared {
      Job& job;
      std::vector<std::vector<SourceMap>>& pieces;
    } shared{job, pieces};
    used.perItem(n)(n, [&shared](std::size_t begin, std::size_t end) {
      for (std::size_t i = begin; i < end && !shared.job.failure.skips(i); ++i) {
        SourceMap map;
        if (!shared.job.decode(i, map)) return;
        shared.pieces[begin].push_back(std::move(map));
      }
    });
    for (std::vector<SourceMap>& piece : pieces) {
      for (SourceMap& map : piece) joined.push_back(std::move(map));
    }
  }
  if (std::optional<MapError> error = std::move(job.failure).take()) return std::move(*error);
  if (joined.size() != n) return MapError{MapErrorKind::Internal, "decoding stopped early"};
  return joined;
}

}  // namespace vornik
