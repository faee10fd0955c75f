// Decodes arbitrary bytes as a mappings text against a few sources and names,
// checks the model's invariants on whatever was stored, and compares the
// outcome with a plain reference decoder written straight from the rules of
// the format: the same error kind (or success), and the same segments, line
// flags and last columns, also for what was stored before an error. Decoding
// in pieces (the pieces read one at a time, last first) must give the same
// error and the same map as decoding in one pass.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "model/decode_mappings.h"

using namespace vornik;

namespace {

struct Reference {
  std::optional<ModelErrorKind> error;
  std::vector<std::vector<Segment>> lines;
  std::vector<bool> sorted;
  std::vector<std::uint32_t> lastColumn;
};

int digitValue(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Digit by digit, as the format defines a number.
std::optional<ModelErrorKind> readNumber(std::string_view text, std::size_t& at, std::int64_t& out) {
  std::uint64_t value = 0;
  unsigned shift = 0;
  for (;;) {
    if (at == text.size()) return ModelErrorKind::VlqUnexpectedEnd;
    const int digit = digitValue(text[at]);
    if (digit < 0) return ModelErrorKind::VlqInvalidDigit;
    if (shift > 63) return ModelErrorKind::VlqOverflow;
    value += static_cast<std::uint64_t>(digit & 31) << shift;
    shift += 5;
    ++at;
    if ((digit & 32) == 0) break;
  }
  const auto magnitude = static_cast<std::int64_t>(value >> 1);
  out = (value & 1) ? -magnitude : magnitude;
  return std::nullopt;
}

std::optional<ModelErrorKind> addDelta(std::string_view text, std::size_t& at, std::int64_t& running) {
  std::int64_t delta = 0;
  if (auto error = readNumber(text, at, delta)) return error;
  if (__builtin_add_overflow(running, delta, &running)) return ModelErrorKind::ValueTooLarge;
  if (running > 4294967295) return ModelErrorKind::ValueTooLarge;
  if (running < 0) return ModelErrorKind::NegativeValue;
  return std::nullopt;
}

bool separatorAt(std::string_view text, std::size_t at) {
  return at == text.size() || text[at] == ',' || text[at] == ';';
}

Reference decodeReference(std::string_view text, const std::vector<std::uint32_t>& sourceIndex,
                          const std::vector<std::uint32_t>& nameIndex, std::int64_t lineOffset,
                          std::int64_t columnOffset) {
  Reference out;
  std::int64_t line = lineOffset, column = columnOffset;
  std::int64_t source = 0, originalLine = 0, originalColumn = 0, name = 0;
  std::size_t at = 0;
  auto fail = [&](ModelErrorKind kind) {
    out.error = kind;
    return out;
  };
  while (at < text.size()) {
    if (text[at] == ',') {
      ++at;
      continue;
    }
    if (text[at] == ';') {
      ++at;
      ++line;
      column = columnOffset;
      continue;
    }
    Segment segment;
    if (auto e = addDelta(text, at, column)) return fail(*e);
    segment.generatedColumn = static_cast<std::uint32_t>(column);
    if (!separatorAt(text, at)) {
      if (auto e = addDelta(text, at, source)) return fail(*e);
      if (auto e = addDelta(text, at, originalLine)) return fail(*e);
      if (auto e = addDelta(text, at, originalColumn)) return fail(*e);
      if (static_cast<std::uint64_t>(source) >= sourceIndex.size()) return fail(ModelErrorKind::SourceIndexOutOfRange);
      segment.source = sourceIndex[source];
      segment.originalLine = static_cast<std::uint32_t>(originalLine);
      segment.originalColumn = static_cast<std::uint32_t>(originalColumn);
      if (!separatorAt(text, at)) {
        if (auto e = addDelta(text, at, name)) return fail(*e);
        if (static_cast<std::uint64_t>(name) >= nameIndex.size()) return fail(ModelErrorKind::NameIndexOutOfRange);
        segment.name = nameIndex[name];
      }
    }
    if (line < 0) continue;
    if (line >= kMaxGeneratedLines) return fail(ModelErrorKind::ValueTooLarge);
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

  // The reference, with the indices that a fresh map's tables give the inputs.
  SourceMap tables;
  std::vector<std::uint32_t> sourceIndex, nameIndex;
  for (const Text& source : sources) sourceIndex.push_back(internSource(tables, source));
  for (const Text& name : names) nameIndex.push_back(internName(tables, name));
  const Reference reference = decodeReference(mappings, sourceIndex, nameIndex, lineOffset, columnOffset);
  if ((status ? std::nullopt : std::optional(status.error().kind)) != reference.error) std::abort();
  if (map.lines.size() != reference.lines.size()) std::abort();
  for (std::size_t l = 0; l < map.lines.size(); ++l) {
    const auto got = map.segments(l);
    const auto& want = reference.lines[l];
    if (!std::equal(got.begin(), got.end(), want.begin(), want.end())) std::abort();
    if (map.lines[l].isSorted != reference.sorted[l]) std::abort();
    if (!want.empty() && map.lines[l].lastColumn != reference.lastColumn[l]) std::abort();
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
