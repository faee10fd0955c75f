#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/size_limits.h"
#include "format/encoded_map.h"
#include "format/output_buffer.h"
#include "format/vlq_writer.h"
#include "model/line_ranges.h"
#include "model/mapping_line.h"

namespace vornik {
namespace {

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

// Writes segments of one sorted line, separated by commas. The generated
// column is relative to `state`, which the caller has set for the line's
// first segment or for the one before a cut.
void writeSegments(VlqWriter& writer, RunningState& state, std::span<const Segment> segments) {
  bool first = true;
  for (const Segment& segment : segments) {
    char* out = writer.room(VlqWriter::kSegmentRoom);
    if (!first) *out++ = ',';
    first = false;
    writer.advance(writeSegment(out, state, segment));
  }
}

// A place between two segments of a map: before segment `index` of line
// `line`. {lines, 0} is the end of the map.
struct Cut {
  std::size_t line = 0;
  std::size_t index = 0;
};

// The lines that the stretch [from, to) writes: the last one only if the
// stretch ends inside it.
std::size_t linesEnd(Cut to) noexcept { return to.index == 0 ? to.line : to.line + 1; }

// The segments of line `l` that lie in [from, to).
std::span<const Segment> segmentsIn(const SourceMap& map, std::size_t l, Cut from, Cut to) noexcept {
  const std::span<const Segment> segments = map.segments(l);
  const std::size_t begin = l == from.line ? from.index : 0;
  const std::size_t end = l == to.line ? to.index : segments.size();
  return segments.subspan(begin, end - begin);
}

// Writes the stretch [from, to) of `map`, whose lines are sorted, with ";"
// between lines, starting from `state`; `segments` is the number it holds.
// A stretch that starts inside a line continues it: its first segment's
// column is relative to the segment before, which `state` holds.
std::string writeStretch(const SourceMap& map, Cut from, Cut to, std::size_t segments, RunningState state) {
  VlqWriter writer(segments * kExpectedSegmentBytes + (to.line - from.line));
  for (std::size_t l = from.line; l < linesEnd(to); ++l) {
    if (l != from.line) {
      char* out = writer.room(1);
      *out++ = ';';
      writer.advance(out);
      state.generatedColumn = 0;
    }
    writeSegments(writer, state, segmentsIn(map, l, from, to));
  }
  return std::move(writer).finish();
}

// ---- Writing in pieces ----

// Cuts `map` into about `pieces` stretches of equal segment counts, inside
// lines where a line is long (a minified map is one line): cut k lies before
// the segment k * total / pieces. Returns the cuts from {0, 0} to the end,
// every stretch between them holding at least one segment.
std::vector<Cut> cutsOf(const SourceMap& map, std::size_t pieces) {
  const std::size_t total = map.segmentCount();
  std::vector<Cut> cuts{Cut{}};
  std::size_t before = 0;  // segments in the lines before l
  std::size_t k = 1;
  for (std::size_t l = 0; l < map.lines.size() && k < pieces; ++l) {
    const std::size_t count = map.lines[l].count;
    // Every cut that falls before a segment of this line.
    while (k < pieces) {
      const std::size_t target = k * total / pieces;
      if (target >= before + count) break;
      const Cut cut{l, target - before};
      const Cut& last = cuts.back();
      if (cut.line != last.line || cut.index != last.index) cuts.push_back(cut);
      ++k;
    }
    before += count;
  }
  cuts.push_back(Cut{map.lines.size(), 0});
  return cuts;
}

// What a stretch leaves in the running values: its last segment with an
// original position and its last name, if it has them.
struct PieceEnd {
  const Segment* lastOriginal = nullptr;
  const Segment* lastNamed = nullptr;
};

PieceEnd endOf(const SourceMap& map, Cut from, Cut to) {
  PieceEnd end;
  for (std::size_t l = linesEnd(to); l-- > from.line && end.lastNamed == nullptr;) {
    const std::span<const Segment> segments = segmentsIn(map, l, from, to);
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
// `segments`: in stretches through `pieces.forEach`, each on its own, or in
// one pass when there is one piece. The lines are sorted, the map is cut
// (inside long lines too) and each stretch's last values found, which give
// the running values every stretch starts from; then each stretch is
// written and they are joined with ";" between lines, "," inside one.
Text writeMappings(SourceMap& map, std::size_t segments, const Pieces& pieces) {
  const Cut whole{map.lines.size(), 0};
  if (pieces.count < 2) {
    for (std::size_t l = 0; l < map.lines.size(); ++l) sortSegments(map, l);
    return Text::adopt(writeStretch(map, Cut{}, whole, segments, RunningState{}));
  }

  const std::vector<std::size_t> sortRanges = lineRanges(map, pieces.count);
  pieces.forEach(sortRanges.size() - 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t l = sortRanges[begin]; l < sortRanges[end]; ++l) sortSegments(map, l);
  });
  const std::vector<Cut> cuts = cutsOf(map, pieces.count);
  const std::size_t count = cuts.size() - 1;
  if (count == 1) return Text::adopt(writeStretch(map, Cut{}, whole, segments, RunningState{}));

  std::vector<PieceEnd> ends(count);
  std::vector<std::size_t> held(count, 0);
  pieces.forEach(count, [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) {
      ends[k] = endOf(map, cuts[k], cuts[k + 1]);
      for (std::size_t l = cuts[k].line; l < linesEnd(cuts[k + 1]); ++l) {
        held[k] += segmentsIn(map, l, cuts[k], cuts[k + 1]).size();
      }
    }
  });

  std::vector<RunningState> starts(count);
  for (std::size_t k = 1; k < count; ++k) {
    const Cut from = cuts[k];
    RunningState state = starts[k - 1];
    if (const Segment* s = ends[k - 1].lastOriginal) {
      state.source = s->source;
      state.originalLine = s->originalLine;
      state.originalColumn = s->originalColumn;
    }
    if (const Segment* s = ends[k - 1].lastNamed) state.name = s->name;
    state.generatedColumn = from.index == 0 ? 0 : map.segments(from.line)[from.index - 1].generatedColumn;
    starts[k] = state;
  }

  std::vector<std::string> texts(count);
  pieces.forEach(count, [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) texts[k] = writeStretch(map, cuts[k], cuts[k + 1], held[k], starts[k]);
  });

  // Stretch k + 1 continues a line when its cut lies inside one.
  const auto joiner = [&](std::size_t k) { return cuts[k + 1].index == 0 ? ';' : ','; };
  std::vector<std::size_t> offsets(count + 1, 0);
  for (std::size_t k = 0; k < count; ++k) offsets[k + 1] = offsets[k] + texts[k].size() + (k + 1 < count);
  auto joined = std::make_shared<OutputBuffer<char>>(OutputBuffer<char>::make(offsets[count]));
  char* const out = joined->data.get();
  pieces.forEach(count, [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) {
      std::memcpy(out + offsets[k], texts[k].data(), texts[k].size());
      if (k + 1 < count) out[offsets[k + 1] - 1] = joiner(k);
      std::string().swap(texts[k]);
    }
  });
  const std::string_view view(out, offsets[count]);
  return Text::sharing(std::move(joined), view);
}

// The "rangeMappings" text of a map whose lines are sorted: for each line the
// index of its first range segment, then the distance from each to the next,
// as unsigned VLQ numbers; ";" between lines, none after the last line that
// has one. None for a map without range segments.
std::optional<Text> writeRangeMappings(const SourceMap& map) {
  if (!map.hasRanges()) return std::nullopt;
  VlqWriter writer(map.lines.size() + 16);
  std::size_t used = 0;  // the text up to the last line that has a range segment
  for (std::size_t l = 0; l < map.lines.size(); ++l) {
    if (l != 0) {
      char* out = writer.room(1);
      *out++ = ';';
      writer.advance(out);
    }
    const GeneratedLine& run = map.lines[l];
    std::uint32_t previous = 0;
    bool first = true;
    for (std::uint32_t k = 0; k < run.count; ++k) {
      if (!map.isRange(run.first + k)) continue;
      writer.advance(VlqWriter::putWithoutSign(writer.room(VlqWriter::kNumberRoom), first ? k : k - previous));
      previous = k;
      first = false;
    }
    if (!first) used = writer.size();
  }
  if (used == 0) return std::nullopt;
  std::string text = std::move(writer).finish();
  text.resize(used);
  return Text::adopt(std::move(text));
}

std::vector<Text> copyTable(const TextTable& table) {
  return std::vector<Text>(table.entries().begin(), table.entries().end());
}

}  // namespace

EncodedMap encodeMappings(SourceMap& map, const Pieces& pieces) {
  Text mappings = writeMappings(map, map.segmentCount(), pieces);
  return EncodedMap{
      std::move(mappings), writeRangeMappings(map), copyTable(map.names), copyTable(map.sources), map.sourcesContent,
  };
}

}  // namespace vornik
