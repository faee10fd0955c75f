/*
 * Turns input records into the views that decoding takes, descending through the sections of an
 * index map, so that one call covers a record and everything nested in it.
 */
#include "merge/vlq_map_view.h"

namespace vornik {
namespace {

std::vector<Text> presentOrEmpty(const std::optional<std::vector<std::optional<Text>>>& list, bool nulls) {
  std::vector<Text> texts;
  if (!list) return texts;
  texts.reserve(list->size());
  // A null entry keeps its place, since mappings refer to sources by index: [a, null, b] gives
  // three texts, the middle one null with `nulls`, else empty.
  for (const std::optional<Text>& entry : *list) texts.push_back(entry ? *entry : nulls ? Text::null() : Text());
  return texts;
}

}  // namespace

VlqMapView makeView(const VlqMap& record, bool nulls) {
  VlqMapView view;
  view.mappings = record.mappings;
  if (record.rangeMappings) view.rangeMappings = *record.rangeMappings;
  view.sources = presentOrEmpty(record.sources, nulls);
  view.sourcesContent = presentOrEmpty(record.sourcesContent, nulls);
  // Points into the record's own vector, where the two lists above are built anew.
  if (record.names) view.names = *record.names;
  view.lineOffset = record.lineOffset;
  view.columnOffset = record.columnOffset;
  view.indexMap = record.indexMap;
  view.sections.reserve(record.sections.size());
  for (const VlqSection& section : record.sections) {
    // Passes `nulls` down, so null entries look alike at every depth.
    view.sections.push_back(VlqSectionView{SectionStart{section.line, section.column}, makeView(section.map, nulls)});
  }
  return view;
}

std::vector<VlqMapView> makeViews(const std::vector<VlqMap>& records, bool nulls) {
  std::vector<VlqMapView> views;
  views.reserve(records.size());
  for (const VlqMap& record : records) views.push_back(makeView(record, nulls));
  return views;
}

}  // namespace vornik
