#include "merge/decode_vlq_maps.h"

#include <atomic>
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
  std::atomic<bool> stopFlag{false};
  std::mutex firstErrorMutex;
  std::optional<MapError> firstErrorSlot;

  // Keeps the error unless another thread holds the slot or filled it first;
  // nobody ever waits for the lock.
  void reportFailure(MapError error) {
    if (firstErrorMutex.try_lock()) {
      if (!firstErrorSlot) firstErrorSlot = std::move(error);
      firstErrorMutex.unlock();
    }
    stopFlag.store(true);
  }

  ModelStatus decodeView(const VlqMapView& view, SourceMap& map) const {
    const std::int64_t lineOffset = view.lineOffset.value_or(0);
    const std::int64_t columnOffset = view.columnOffset.value_or(0);
    if (pool != nullptr && pool->threadCount() > 1 && view.mappings.size() >= kPieceDecodeBytes) {
      const ForEachPiece forEach = [this](std::size_t n, const std::function<void(std::size_t, std::size_t)>& body) {
        pool->forEachPiece(n, body);
      };
      return decodeMappingsInPieces(map, view.mappings.view(), view.sources, view.sourcesContent, view.names,
                                    lineOffset, columnOffset, 2 * static_cast<std::size_t>(pool->threadCount()),
                                    forEach);
    }
    return decodeMappings(map, view.mappings.view(), view.sources, view.sourcesContent, view.names, lineOffset,
                          columnOffset);
  }

  // Decodes views [begin, end) in order into `out`, stopping on failure.
  void decodePiece(std::size_t begin, std::size_t end, std::vector<SourceMap>& out) {
    if (stopFlag.load()) return;
    for (std::size_t i = begin; i < end; ++i) {
      const VlqMapView& view = views[i];
      SourceMap map;
      ModelStatus status = decodeView(view, map);
      if (status) {
        reportFailure(toMapError(*status));
        return;
      }
      if (stopFlag.load()) return;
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
