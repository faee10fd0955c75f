#pragma once
// The lines of a model map in the reference codec's form, for comparing a map
// with what the reference codec reads or writes.

#include <cstddef>

#include "model/source_map.h"
#include "reference_vlq.h"

namespace vornik::testing_support {

inline ReferenceLines referenceLinesOf(const SourceMap& map) {
  ReferenceLines lines(map.lines.size());
  for (std::size_t l = 0; l < map.lines.size(); ++l) {
    for (const Segment& segment : map.segments(l)) {
      ReferenceSegment& out = lines[l].emplace_back();
      out.generatedColumn = segment.generatedColumn;
      if (!segment.hasOriginal()) continue;
      out.fields = segment.hasName() ? 5 : 4;
      out.source = segment.source;
      out.originalLine = segment.originalLine;
      out.originalColumn = segment.originalColumn;
      if (segment.hasName()) out.name = segment.name;
    }
  }
  return lines;
}

}  // namespace vornik::testing_support
