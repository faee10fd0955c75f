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
  DecodeStep(const std::vector<VlqMapView>& v, WorkPool* p) : views(v), pool(p) {}

  const std::vector<VlqMapView>& views;
  WorkPool* pool;  // large mappings texts are read in pieces on it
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
    if (pool != nullptr && pool->threadCount() > 1 && view.mappings.size() >= kPieceDecodeBytes) {
      return decodeMappingsInPieces(map, view.mappings.view(), view.sources, view.sourcesContent, view.names,
                                    lineOffset, columnOffset, 2 * static_cast<std::size_t>(pool->threadCount()),
                                    pool->pieces());
    }
    return decodeMappings(map, view.mappings.view(), view.sources, view.sourcesContent, view.names, lineOffset,
                          columnOffset);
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
                                                        WorkPool* pool) {
  const std::size_t n = views.size();
  DecodeStep step(views, n < 2 ? nullptr : pool);
  std::vector<SourceMap> joined;
  if (n < 2 || pool == nullptr) {
    step.decodePiece(0, n, joined);
  } else {
    // Each piece keeps its maps in the list of its first index; the lists
    // then join in index order, so the maps stand in input order.
    std::vector<std::vector<SourceMap>> pieces(n);
    pool->forEachPiece(n, [&](std::size_t begin, std::size_t end) {
      step.decodePiece(begin, end, pieces[begin]);
    });
    joined.reserve(n);
    for (std::vector<SourceMap>& piece : pieces) {
      for (SourceMap& map : piece) joined.push_back(std::move(map));
    }
  }
  if (step.firstErrorSlot) return std::move(*step.firstErrorSlot);
  if (joined.size() != n) return MapError{MapErrorKind::Internal, "decoding stopped early"};
  return joined;
}

}  // namespace vornik
