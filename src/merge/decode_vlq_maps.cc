#include "merge/decode_vlq_maps.h"

#include <cstdint>
#include <optional>

#include "base/lowest_failure.h"
#include "model/decode_mappings.h"

namespace vornik {
namespace {

ModelStatus decodeView(const VlqMapView& view, SourceMap& map, const Parallelism& parallelism) {
  return decodeMappingsInPieces(map, view.mappings.view(), view.sources, view.sourcesContent, view.names,
                                view.lineOffset.value_or(0), view.columnOffset.value_or(0),
                                parallelism.decoding(view.mappings.size()));
}

}  // namespace

Result<std::vector<SourceMap>, MapError> decodeVlqMaps(std::vector<VlqMapView>& views, const Parallelism& parallelism) {
  const std::size_t n = views.size();
  // A single view is decoded on the calling thread, in one pass at that.
  const Parallelism used = n < 2 ? Parallelism() : parallelism;
  // Views before a failure still decode (one of them may fail too); views
  // after it are skipped.
  LowestFailure<MapError> failure;
  // Each piece keeps its maps in the list of its first index; the lists then
  // join in index order, so the maps stand in input order.
  std::vector<std::vector<SourceMap>> pieces(n);
  used.perItem(n)(n, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end && !failure.skips(i); ++i) {
      SourceMap map;
      ModelStatus status = decodeView(views[i], map, used);
      // The map holds what it needs of the view's texts, not the mappings.
      views[i].mappings = Text();
      if (!status) {
        failure.record(i, toMapError(i, status.error()));
        return;
      }
      pieces[begin].push_back(std::move(map));
    }
  });
  if (std::optional<MapError> error = std::move(failure).take()) return std::move(*error);

  std::vector<SourceMap> joined;
  joined.reserve(n);
  for (std::vector<SourceMap>& piece : pieces) {
    for (SourceMap& map : piece) joined.push_back(std::move(map));
  }
  if (joined.size() != n) return MapError{MapErrorKind::Internal, "decoding stopped early"};
  return joined;
}

}  // namespace vornik
