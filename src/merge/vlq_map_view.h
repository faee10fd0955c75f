#pragma once
// VlqMapView: the form in which decoding takes one input record. It refers to
// the record's texts (sharing them, never copying bytes) and lives no longer
// than the record.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "format/vlq_map.h"
#include "model/index_map.h"
#include "model/text.h"

namespace vornik {

struct VlqSectionView;

struct VlqMapView {
  Text mappings;
  Text rangeMappings;                // empty without
  std::vector<Text> sources;         // null entries become empty texts (null ones, asked to)
  std::vector<Text> sourcesContent;  // null entries become empty texts (null ones, asked to)
  std::span<const Text> names;       // the record's list, in place
  std::optional<std::int64_t> lineOffset;
  std::optional<std::int64_t> columnOffset;
  // An index map: the views of its sections, in order, and nothing above.
  bool indexMap = false;
  std::vector<VlqSectionView> sections;
};

struct VlqSectionView {
  SectionStart start;
  VlqMapView map;
};

// With `nulls`, a null source or content of the record is a null text.
VlqMapView makeView(const VlqMap& record, bool nulls = false);
std::vector<VlqMapView> makeViews(const std::vector<VlqMap>& records, bool nulls = false);

}  // namespace vornik
