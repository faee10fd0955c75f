// Decodes arbitrary bytes as a mappings text against a few sources and names,
// then checks the model's invariants on whatever was stored.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "model/decode_mappings.h"

using namespace vornik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first two bytes choose the offsets: lines -2..5, columns -2..5.
  const std::int64_t lineOffset = static_cast<std::int64_t>(data[0] % 8) - 2;
  const std::int64_t columnOffset = static_cast<std::int64_t>(data[1] % 8) - 2;
  const std::string_view mappings(reinterpret_cast<const char*>(data) + 2, size - 2);
  static const std::vector<Text> sources{Text::copyOf("a.js"), Text::copyOf("./a.js"), Text::copyOf("/b.js")};
  static const std::vector<Text> contents{Text::copyOf("A")};
  static const std::vector<Text> names{Text::copyOf("x"), Text::copyOf("y")};

  SourceMap map;
  (void)decodeMappings(map, mappings, sources, contents, names, lineOffset, columnOffset);
  for (const GeneratedLine& line : map.lines) {
    for (const Segment& segment : map.segments(line)) {
      if (segment.hasOriginal() && segment.source >= map.sources.size()) std::abort();
      if (segment.hasName() && (!segment.hasOriginal() || segment.name >= map.names.size())) std::abort();
    }
  }
  if (map.sourcesContent.size() > map.sources.size()) std::abort();
  return 0;
}
