/*
 * Turns input records into views for decoding in one recursive pass: lists with optional entries
 * become plain lists of texts, while names stay borrowed from the record.
 */
#include "merge/vlq_map_view.h"

namespace vornik {
namespace {

// Null entries keep their slot, so {a, null, b} gives three texts and b stays at index 2; an
// absent list gives none, like an empty one.
std::vector<Text> presentOrEmpty(const std::optional<std::vector<std::optional<Text>>>& list) {
  std::vector<Text> texts;
  if (!list) return texts;
  texts.reserve(list->size());
  for (const std::optional<Text>& entry : *list) texts.push_back(entry ? *entry : Text());
  return texts;
}

}  // namespace

VlqMapView makeView(const VlqMap& record) {
  VlqMapView view;
  view.mappings = record.mappings;
  view.sources = presentOrEmpty(record.sources);
  view.sourcesContent = presentOrEmpty(record.sourcesContent);
  // A span into the record's own vector: changing or moving that list's storage leaves the view
  // dangling.
  if (record.names) view.names = *record.names;
  view.lineOffset = record.lineOffset;
  view.columnOffset = record.columnOffset;
  view.indexMap = record.indexMap;
  view.sections.reserve(record.sections.size());
  for (const VlqSection& section : record.sections) {
    view.sections.push_back(VlqSectionView{SectionStart{section.line, section.column}, makeView(section.map)});
  }
  return view;
}

std::vector<VlqMapView> makeViews(const std::vector<VlqMap>& records) {
  std::vector<VlqMapView> views;
  views.reserve(records.size());
  for (const VlqMap& record : records) views.push_back(makeView(record));
  return views;
}

}  // namespace vornik
