#include <simdjson.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "format/encoded_map.h"
#include "format/vlq_writer.h"
#include "model/mapping_line.h"

namespace vornik {
namespace {

// A first guess at the text's length: a typical segment of a real map takes
// six to eight bytes with its separator. Guessing low costs one doubling.
constexpr std::size_t kExpectedSegmentBytes = 7;

// The values that each number of the text is written relative to. Only the
// generated column starts again on each line.
struct RunningState {
  std::uint32_t generatedColumn = 0;
  std::int64_t source = 0;
  std::int64_t originalLine = 0;
  std::int64_t originalColumn = 0;
  std::int64_t name = 0;
};

// Writes one segment at `out` (which has VlqWriter::kSegmentRoom of room) and
// returns the cursor after it. The fields are read into locals first: the
// byte stores may alias anything, and would otherwise force reloads.
char* writeSegment(char* out, RunningState& state, const Segment& segment) noexcept {
  const Segment s = segment;
  out = VlqWriter::putUnsigned(out, s.generatedColumn - state.generatedColumn);
  state.generatedColumn = s.generatedColumn;
  if (!s.hasOriginal()) return out;
  out = VlqWriter::putSigned(out, std::int64_t{s.source} - state.source);
  out = VlqWriter::putSigned(out, std::int64_t{s.originalLine} - state.originalLine);
  out = VlqWriter::putSigned(out, std::int64_t{s.originalColumn} - state.originalColumn);
  state.source = s.source;
  state.originalLine = s.originalLine;
  state.originalColumn = s.originalColumn;
  if (!s.hasName()) return out;
  out = VlqWriter::putSigned(out, std::int64_t{s.name} - state.name);
  state.name = s.name;
  return out;
}

// Writes the segments of one sorted line, separated by commas.
void writeLine(VlqWriter& writer, RunningState& state, std::span<const Segment> segments) {
  state.generatedColumn = 0;
  bool first = true;
  for (const Segment& segment : segments) {
    char* out = writer.room(VlqWriter::kSegmentRoom);
    if (!first) *out++ = ',';
    first = false;
    writer.advance(writeSegment(out, state, segment));
  }
}

// Sorts every line of `map` and writes its mappings text.
std::string writeMappings(SourceMap& map) {
  VlqWriter writer(map.segmentCount() * kExpectedSegmentBytes + map.lines.size());
  RunningState state;
  for (std::size_t i = 0; i < map.lines.size(); ++i) {
    if (i != 0) {
      char* out = writer.room(1);
      *out++ = ';';
      writer.advance(out);
    }
    sortSegments(map, i);
    writeLine(writer, state, map.segments(i));
  }
  return std::move(writer).finish();
}

std::vector<Text> copyTable(const TextTable& table) {
  return std::vector<Text>(table.entries().begin(), table.entries().end());
}

}  // namespace

Result<const EncodedMap*, MapError> encodeMappings(HeldMap& held) {
  std::string mappings = writeMappings(held.map);
  // The text holds Base64 digits, commas and semicolons only, so this always
  // passes; it guards what goes out as a JavaScript string.
  if (!simdjson::validate_utf8(mappings)) return MapError{MapErrorKind::Utf8Encoding, std::nullopt};
  held.encoded = EncodedMap{
      Text::adopt(std::move(mappings)),
      copyTable(held.map.names),
      copyTable(held.map.sources),
      held.map.sourcesContent,
  };
  return &*held.encoded;
}

}  // namespace vornik
