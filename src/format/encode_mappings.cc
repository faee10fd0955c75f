#include <simdjson.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "format/encoded_map.h"
#include "format/output_buffer.h"
#include "format/vlq_writer.h"
#include "model/line_ranges.h"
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

// Writes lines [first, end) of `map`, which are sorted, separated by ";",
// starting from `state`; `segments` is the number they hold.
std::string writeLines(const SourceMap& map, std::size_t first, std::size_t end, std::size_t segments,
                       RunningState state) {
  VlqWriter writer(segments * kExpectedSegmentBytes + (end - first));
  for (std::size_t l = first; l < end; ++l) {
    if (l != first) {
      char* out = writer.room(1);
      *out++ = ';';
      writer.advance(out);
    }
    writeLine(writer, state, map.segments(l));
  }
  return std::move(writer).finish();
}

// ---- Writing in pieces ----

// What a piece leaves in the running values: its last segment with an
// original position and its last name, if it has them.
struct PieceEnd {
  const Segment* lastOriginal = nullptr;
  const Segment* lastNamed = nullptr;
};

PieceEnd endOf(const SourceMap& map, std::size_t firstLine, std::size_t endLine) {
  PieceEnd end;
  for (std::size_t l = endLine; l-- > firstLine && end.lastNamed == nullptr;) {
    const std::span<const Segment> segments = map.segments(l);
    for (std::size_t i = segments.size(); i-- > 0;) {
      const Segment& segment = segments[i];
      if (end.lastOriginal == nullptr && segment.hasOriginal()) end.lastOriginal = &segment;
      if (segment.hasName()) {
        end.lastNamed = &segment;
        break;
      }
    }
  }
  return end;
}

// Sorts every line of `map` and writes its mappings text, holding
// `segments`: in pieces of whole lines through `pieces.forEach`, each piece
// on its own, or in one pass when there is one piece. The lines are sorted
// and each piece's last values found, which give the running values every
// piece starts from; then each piece is written and the pieces are joined
// with ";".
Text writeMappings(SourceMap& map, std::size_t segments, const Pieces& pieces) {
  const std::vector<std::size_t> bounds =
      pieces.count < 2 ? std::vector<std::size_t>{0, map.lines.size()} : lineRanges(map, pieces.count);
  const std::size_t count = bounds.size() - 1;
  if (count == 1) {
    for (std::size_t l = 0; l < map.lines.size(); ++l) sortSegments(map, l);
    return Text::adopt(writeLines(map, 0, map.lines.size(), segments, RunningState{}));
  }

  std::vector<PieceEnd> ends(count);
  pieces.forEach(count, [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) {
      for (std::size_t l = bounds[k]; l < bounds[k + 1]; ++l) sortSegments(map, l);
      ends[k] = endOf(map, bounds[k], bounds[k + 1]);
    }
  });

  std::vector<RunningState> starts(count);
  for (std::size_t k = 1; k < count; ++k) {
    RunningState state = starts[k - 1];
    if (const Segment* s = ends[k - 1].lastOriginal) {
      state.source = s->source;
      state.originalLine = s->originalLine;
      state.originalColumn = s->originalColumn;
    }
    if (const Segment* s = ends[k - 1].lastNamed) state.name = s->name;
    starts[k] = state;
  }

  std::vector<std::string> texts(count);
  pieces.forEach(count, [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) {
      std::size_t held = 0;
      for (std::size_t l = bounds[k]; l < bounds[k + 1]; ++l) held += map.lines[l].count;
      texts[k] = writeLines(map, bounds[k], bounds[k + 1], held, starts[k]);
    }
  });

  std::vector<std::size_t> offsets(count + 1, 0);
  for (std::size_t k = 0; k < count; ++k) offsets[k + 1] = offsets[k] + texts[k].size() + (k + 1 < count);
  auto joined = std::make_shared<OutputBuffer<char>>(OutputBuffer<char>::make(offsets[count]));
  char* const out = joined->data.get();
  pieces.forEach(count, [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) {
      std::memcpy(out + offsets[k], texts[k].data(), texts[k].size());
      if (k + 1 < count) out[offsets[k + 1] - 1] = ';';
      std::string().swap(texts[k]);
    }
  });
  const std::string_view view(out, offsets[count]);
  return Text::sharing(std::move(joined), view);
}

std::vector<Text> copyTable(const TextTable& table) {
  return std::vector<Text>(table.entries().begin(), table.entries().end());
}

}  // namespace

Result<const EncodedMap*, MapError> encodeMappings(HeldMap& held, const Pieces& pieces) {
  Text mappings = writeMappings(held.map, held.map.segmentCount(), pieces);
  // The text holds Base64 digits, commas and semicolons only, so this always
  // passes; it guards what goes out as a JavaScript string.
  if (!simdjson::validate_utf8(mappings.data(), mappings.size())) {
    return MapError{MapErrorKind::Utf8Encoding, std::nullopt};
  }
  held.encoded = EncodedMap{
      std::move(mappings),
      copyTable(held.map.names),
      copyTable(held.map.sources),
      held.map.sourcesContent,
  };
  return &*held.encoded;
}

}  // namespace vornik
