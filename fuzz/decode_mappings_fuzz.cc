// Decodes arbitrary bytes as a mappings text against a few sources and names,
// checks the model's invariants on whatever was stored, and compares the
// outcome with the reference codec's decoding (tests/support), which reads
// the text as the format defines it: the same error kind and position (or
// success), and the same segments, line flags and last columns, also for what
// was stored before an error. Decoding in pieces (the pieces read one at a
// time, last first) must give the same error and the same map as decoding in
// one pass.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "model/decode_mappings.h"

#include "reference_vlq.h"

using namespace vornik;

namespace {

using testing_support::ReferenceFault;
using testing_support::ReferenceSegment;

struct Expected {
  std::optional<ModelErrorKind> error;
  std::optional<MappingsPosition> position;
  std::vector<std::vector<Segment>> lines;
  std::vector<bool> sorted;
  std::vector<std::uint32_t> lastColumn;
};

ModelErrorKind kindOf(ReferenceFault fault) {
  switch (fault) {
    case ReferenceFault::UnexpectedEnd: return ModelErrorKind::VlqUnexpectedEnd;
    case ReferenceFault::InvalidDigit: return ModelErrorKind::VlqInvalidDigit;
    case ReferenceFault::Overflow: return ModelErrorKind::VlqOverflow;
    case ReferenceFault::Negative: return ModelErrorKind::NegativeValue;
    case ReferenceFault::TooLarge: return ModelErrorKind::ValueTooLarge;
    case ReferenceFault::SourceOutOfRange: return ModelErrorKind::SourceIndexOutOfRange;
    case ReferenceFault::NameOutOfRange: return ModelErrorKind::NameIndexOutOfRange;
    case ReferenceFault::None: break;
  }
  std::abort();
}

// What decodeMappings must do with the reference's reading of `text`: the
// lines moved by the line offset (those before line 0 dropped), the indices
// translated into the map's tables, and the first segment at or beyond the
// line limit refused. Only the position of that refusal is not compared.
Expected expectedOf(std::string_view text, const std::vector<std::uint32_t>& sourceIndex,
                    const std::vector<std::uint32_t>& nameIndex, std::int64_t lineOffset, std::int64_t columnOffset) {
  const testing_support::ReferenceDecoded read =
      testing_support::referenceDecode(text, {sourceIndex.size(), nameIndex.size(), columnOffset});
  Expected out;
  for (std::size_t l = 0; l < read.lines.size(); ++l) {
    const std::int64_t line = lineOffset + static_cast<std::int64_t>(l);
    for (const ReferenceSegment& given : read.lines[l]) {
      if (line < 0) continue;
      if (line >= kMaxGeneratedLines) {
        out.error = ModelErrorKind::ValueTooLarge;
        return out;
      }
      Segment segment = Segment::columnOnly(static_cast<std::uint32_t>(given.generatedColumn));
      if (given.fields >= 4) {
        segment.source = sourceIndex[static_cast<std::size_t>(given.source)];
        segment.originalLine = static_cast<std::uint32_t>(given.originalLine);
        segment.originalColumn = static_cast<std::uint32_t>(given.originalColumn);
      }
      if (given.fields == 5) segment.name = nameIndex[static_cast<std::size_t>(given.name)];
      const auto index = static_cast<std::size_t>(line);
      if (out.lines.size() <= index) {
        out.lines.resize(index + 1);
        out.sorted.resize(index + 1, true);
        out.lastColumn.resize(index + 1, 0);
      }
      if (out.sorted[index] && out.lastColumn[index] > segment.generatedColumn) out.sorted[index] = false;
      out.lines[index].push_back(segment);
      out.lastColumn[index] = segment.generatedColumn;
    }
  }
  if (read.fault != ReferenceFault::None) {
    out.error = kindOf(read.fault);
    out.position = MappingsPosition{read.offset, read.lines.size() - 1};
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first two bytes choose the offsets (lines -2..5, columns -2..5), how
  // many of the sources (3 down to 0) and names (2, 1, 0, 2) are given, and
  // into how many pieces (2..9) the text is cut.
  const std::int64_t lineOffset = static_cast<std::int64_t>(data[0] % 8) - 2;
  const std::int64_t columnOffset = static_cast<std::int64_t>(data[1] % 8) - 2;
  const std::size_t sourceCount = 3 - ((data[0] >> 3) & 3);
  constexpr std::size_t kNameCounts[] = {2, 1, 0, 2};
  const std::size_t nameCount = kNameCounts[(data[1] >> 3) & 3];
  const std::size_t pieceCount = 2 + (data[0] >> 5);
  const std::string_view mappings(reinterpret_cast<const char*>(data) + 2, size - 2);
  static const std::vector<Text> allSources{Text::copyOf("a.js"), Text::copyOf("./a.js"), Text::copyOf("/b.js")};
  static const std::vector<Text> contents{Text::copyOf("A")};
  static const std::vector<Text> allNames{Text::copyOf("x"), Text::copyOf("y")};
  const std::span<const Text> sources(allSources.data(), sourceCount);
  const std::span<const Text> names(allNames.data(), nameCount);

  SourceMap map;
  const ModelStatus status = decodeMappings(map, mappings, sources, contents, names, lineOffset, columnOffset);
  for (const GeneratedLine& line : map.lines) {
    for (const Segment& segment : map.segments(line)) {
      if (segment.hasOriginal() && segment.source >= map.sources.size()) std::abort();
      if (segment.hasName() && (!segment.hasOriginal() || segment.name >= map.names.size())) std::abort();
    }
  }
  if (map.sourcesContent.size() > map.sources.size()) std::abort();

  // The expected outcome, with the indices that a fresh map's tables give the inputs.
  SourceMap tables;
  std::vector<std::uint32_t> sourceIndex, nameIndex;
  for (const Text& source : sources) sourceIndex.push_back(internSource(tables, source));
  for (const Text& name : names) nameIndex.push_back(internName(tables, name));
  const Expected expected = expectedOf(mappings, sourceIndex, nameIndex, lineOffset, columnOffset);
  if ((status ? std::nullopt : std::optional(status.error().kind)) != expected.error) std::abort();
  if (expected.position && status.error().position != expected.position) std::abort();
  if (map.lines.size() != expected.lines.size()) std::abort();
  for (std::size_t l = 0; l < map.lines.size(); ++l) {
    const auto got = map.segments(l);
    const auto& want = expected.lines[l];
    if (!std::equal(got.begin(), got.end(), want.begin(), want.end())) std::abort();
    if (map.lines[l].isSorted != expected.sorted[l]) std::abort();
    if (!want.empty() && map.lines[l].lastColumn != expected.lastColumn[l]) std::abort();
  }

  const ForEachPiece lastFirst = [](std::size_t n, const std::function<void(std::size_t, std::size_t)>& body) {
    for (std::size_t k = n; k-- > 0;) body(k, k + 1);
  };
  SourceMap inPieces;
  const ModelStatus piecesStatus = decodeMappingsInPieces(inPieces, mappings, sources, contents, names, lineOffset,
                                                          columnOffset, Pieces{lastFirst, pieceCount});
  if (piecesStatus != status) std::abort();
  if (!(inPieces == map)) std::abort();
  return 0;
}
