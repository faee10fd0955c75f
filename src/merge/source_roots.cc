/*
 * Rewrites source paths in place, sections first, so a record with no root of its own still gets
 * its sections joined.
 */
#include "merge/source_roots.h"

#include "model/source_path.h"

namespace vornik {

// The root is cleared even when it is empty or there are no sources, so a second call cannot
// prefix the paths twice.
void joinSourceRoots(VlqMap& record) {
  for (VlqSection& section : record.sections) joinSourceRoots(section.map);
  if (!record.sourceRoot) return;
  const Text root = std::move(*record.sourceRoot);
  record.sourceRoot.reset();
  if (root.empty() || !record.sources) return;
  for (std::optional<Text>& source : *record.sources) {
    if (source) source = Text::adopt(joinSourceRoot(root.view(), source->view()));
  }
}

}  // namespace vornik
