#include "merge/decode_vlq_maps.h"

#include <cstdint>
#include <optional>
#include <span>

#include "base/lowest_failure.h"
#include "merge/merge_options.h"
#include "model/decode_mappings.h"
#include "model/index_map.h"
#include "model/range_mappings.h"

namespace vornik {
namespace {

// The entries of a list whose entries may be absent, as decodeMappings takes
// them: an absent one as the empty text, or with `nulls` as the null text.
std::vector<Text> presentOrEmpty(const std::optional<std::vector<std::optional<Text>>>& list, bool nulls) {
  std::vector<Text> texts;
  if (!list) return texts;
  texts.reserve(list->size());
  for (const std::optional<Text>& entry : *list) texts.push_back(entry ? *entry : nulls ? Text::null() : Text());
  return texts;
}

ModelStatus decodeRecord(const VlqMap& record, SourceMap& map, const Parallelism& parallelism, std::size_t allBytes,
                         bool nulls) {
  const std::vector<Text> sources = presentOrEmpty(record.sources, nulls);
  const std::vector<Text> contents = presentOrEmpty(record.sourcesContent, nulls);
  const std::span<const Text> names = record.names ? std::span<const Text>(*record.names) : std::span<const Text>();
  ModelStatus status =
      decodeMappingsInPieces(map, record.mappings.view(), sources, contents, names, record.lineOffset.value_or(0),
                             record.columnOffset.value_or(0), parallelism.decoding(record.mappings.size(), allBytes));
  if (!status || !record.rangeMappings || record.rangeMappings->empty()) return status;
  return markRangeMappings(map, record.rangeMappings->view(), record.lineOffset.value_or(0));
}

// The bytes of the mappings texts of `record`, its sections' included.
std::size_t mappingsBytes(const VlqMap& record) {
  std::size_t bytes = record.mappings.size();
  for (const VlqSection& section : record.sections) bytes += mappingsBytes(section.map);
  return bytes;
}

// Decodes input `input` into `map`: an index map section by section, each
// added to the map it flattens to.
std::optional<MapError> decodeInput(std::size_t input, const VlqMap& record, SourceMap& map,
                                    const Parallelism& parallelism, std::size_t allBytes, bool nulls) {
  if (!record.indexMap) {
    ModelStatus status = decodeRecord(record, map, parallelism, allBytes, nulls);
    if (!status) return toMapError(input, status.error());
    return std::nullopt;
  }
  for (std::size_t k = 0; k < record.sections.size(); ++k) {
    const VlqSection& section = record.sections[k];
    SourceMap decoded;
    decoded.rules = map.rules;
    if (ModelStatus status = decodeRecord(section.map, decoded, parallelism, allBytes, nulls); !status) {
      MapError error = toMapError(input, status.error());
      if (error.mappingsFault) error.mappingsFault->section = k;
      return error;
    }
    std::optional<SectionStart> end;
    if (k + 1 < record.sections.size()) end = SectionStart{record.sections[k + 1].line, record.sections[k + 1].column};
    if (ModelStatus status = appendSection(map, decoded, SectionStart{section.line, section.column}, end); !status) {
      return toMapError(input, status.error());
    }
  }
  return std::nullopt;
}

// Lets go of the mappings texts of `record`, its sections' included.
void dropMappings(VlqMap& record) {
  record.mappings = Text();
  record.rangeMappings.reset();
  for (VlqSection& section : record.sections) dropMappings(section.map);
}

}  // namespace

Result<std::vector<SourceMap>, MapError> decodeVlqMaps(std::vector<VlqMap>& records, const Parallelism& parallelism,
                                                       const TableRules& rules, bool nulls, const StopFlag* stop) {
  const std::size_t n = records.size();
  // A single record is decoded on the calling thread, in one pass at that.
  const Parallelism used = n < 2 ? Parallelism() : parallelism;
  // Records before a failure still decode (one of them may fail too);
  // records after it are skipped.
  std::size_t allBytes = 0;
  for (const VlqMap& record : records) allBytes += mappingsBytes(record);
  struct Job {
    std::vector<VlqMap>& records;
    const Parallelism& used;
    std::size_t allBytes;
    const TableRules& rules;
    bool nulls;
    const StopFlag* stop;
    LowestFailure<MapError> failure;
    bool stopped() const noexcept { return stop != nullptr && stop->stopped(); }
    // Decodes record i into `map`; false when it failed (recorded).
    bool decode(std::size_t i, SourceMap& map) {
      map.rules = rules;
      std::optional<MapError> error = decodeInput(i, records[i], map, used, allBytes, nulls);
      // The map holds what it needs of the record's texts, not the mappings.
      dropMappings(records[i]);
      if (!error) return true;
      failure.record(i, std::move(*error));
      return false;
    }
  } job{records, used, allBytes, rules, nulls, stop, {}};
  std::vector<SourceMap> joined;
  joined.reserve(n);
  if (!used.perItemOnPool(n)) {
    // The calling thread alone: the maps go straight into the list.
    for (std::size_t i = 0; i < n && !job.stopped(); ++i) {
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
      for (std::size_t i = begin; i < end && !shared.job.failure.skips(i) && !shared.job.stopped(); ++i) {
        SourceMap map;
        if (!shared.job.decode(i, map)) return;
        shared.pieces[begin].push_back(std::move(map));
      }
    });
    for (std::vector<SourceMap>& piece : pieces) {
      for (SourceMap& map : piece) joined.push_back(std::move(map));
    }
  }
  if (job.stopped()) return MapError{MapErrorKind::Internal, kStopped};
  if (std::optional<MapError> error = std::move(job.failure).take()) return std::move(*error);
  if (joined.size() != n) return MapError{MapErrorKind::Internal, "decoding stopped early"};
  return joined;
}

}  // namespace vornik
