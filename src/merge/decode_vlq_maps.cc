#include "merge/decode_vlq_maps.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

#include "model/decode_mappings.h"

namespace vornik {
namespace {

// State that every thread of one decoding step shares.
struct DecodeStep {
  DecodeStep(const std::vector<VlqMapView>& v, const Parallelism& p) : views(v), parallelism(p) {}

  const std::vector<VlqMapView>& views;
  const Parallelism& parallelism;  // large mappings texts are read in pieces
  // The lowest index that has failed so far; views after it are skipped.
  std::atomic<std::size_t> stopIndex{SIZE_MAX};
  std::mutex firstErrorMutex;
  std::optional<MapError> firstErrorSlot;
  std::size_t firstErrorIndex = SIZE_MAX;

  // Keeps the failure of the lowest index, so that the error a merge reports
  // does not depend on which thread got there first. Views before a failure
  // still decode (one of them may fail too); views after it are skipped.
  void reportFailure(std::size_t index, MapError error) {
    {
      std::lock_guard<std::mutex> lock(firstErrorMutex);
      if (index < firstErrorIndex) {
        firstErrorIndex = index;
        firstErrorSlot = std::move(error);
      }
    }
    std::size_t seen = stopIndex.load();
    while (index < seen && !stopIndex.compare_exchange_weak(seen, index)) {
    }
  }

  bool isSkipped(std::size_t index) const { return index > stopIndex.load(); }

  ModelStatus decodeView(const VlqMapView& view, SourceMap& map) const {
    const std::int64_t lineOffset = view.lineOffset.value_or(0);
    const std::int64_t columnOffset = view.columnOffset.value_or(0);
    return decodeMappingsInPieces(map, view.mappings.view(), view.sources, view.sourcesContent, view.names,
                                  lineOffset, columnOffset, parallelism.decoding(view.mappings.size()));
  }

  // Decodes views [begin, end) in order into `out`, stopping on failure.
  void decodePiece(std::size_t begin, std::size_t end, std::vector<SourceMap>& out) {
    for (std::size_t i = begin; i < end; ++i) {
      if (isSkipped(i)) return;
      SourceMap map;
      ModelStatus status = decodeView(views[i], map);
      if (status) {
        reportFailure(i, toMapError(*status));
        return;
      }
      out.push_back(std::move(map));
    }
  }
};

}  // namespace

MapError toMapError(const ModelError& error) { return MapError{MapErrorKind::Internal, error.detail}; }

Result<std::vector<SourceMap>, MapError> decodeVlqMaps(const std::vector<VlqMapView>& views,
                                                        const Parallelism& parallelism) {
  const std::size_t n = views.size();
  // A single view is decoded on the calling thread, in one pass at that.
  const Parallelism used = n < 2 ? Parallelism() : parallelism;
  DecodeStep step(views, used);
  // Each piece keeps its maps in the list of its first index; the lists then
  // join in index order, so the maps stand in input order.
  std::vector<std::vector<SourceMap>> pieces(n);
  used.perItem(n)(n, [&](std::size_t begin, std::size_t end) { step.decodePiece(begin, end, pieces[begin]); });
  std::vector<SourceMap> joined;
  joined.reserve(n);
  for (std::vector<SourceMap>& piece : pieces) {
    for (SourceMap& map : piece) joined.push_back(std::move(map));
  }
  if (step.firstErrorSlot) return std::move(*step.firstErrorSlot);
  if (joined.size() != n) return MapError{MapErrorKind::Internal, "decoding stopped early"};
  return joined;
}

}  // namespace vornik
