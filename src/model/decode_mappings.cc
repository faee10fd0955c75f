#include "model/decode_mappings.h"

#include <array>
#include <limits>
#include <string>
#include <vector>

namespace vornik {
namespace {

constexpr std::int64_t kMaxValue = 4294967295;  // largest value a 32-bit field can hold

// Base64 digit values; kNotDigit for every other byte.
constexpr std::uint8_t kNotDigit = 0xFF;
constexpr std::array<std::uint8_t, 256> kDigitValue = [] {
  std::array<std::uint8_t, 256> table{};
  table.fill(kNotDigit);
  constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i) {
    table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
  }
  return table;
}();

// The hot loop passes plain codes; the ModelError is built once at the end.
enum class Step : std::uint8_t { Ok = 0, Failed };

// Reads the mappings text from left to right, keeping the running values.
class MappingsDecoder {
 public:
  MappingsDecoder(SourceMap& map, std::string_view text, const std::vector<std::uint32_t>& sources,
                  const std::vector<std::uint32_t>& names, std::int64_t lineOffset,
                  std::int64_t columnOffset)
      : map_(map), cursor_(text.data()), end_(text.data() + text.size()), sources_(sources),
        names_(names), line_(lineOffset), columnOffset_(columnOffset), column_(columnOffset) {}

  ModelStatus run() {
    while (cursor_ != end_) {
      const char c = *cursor_;
      if (c == ',') {
        ++cursor_;
      } else if (c == ';') {
        ++cursor_;
        nextLine();
      } else if (readSegment() != Step::Ok) {
        flush();
        return ModelError{error_, std::move(detail_)};
      }
    }
    flush();
    return {};
  }

 private:
  Step fail(ModelErrorKind kind) noexcept {
    error_ = kind;
    return Step::Failed;
  }

  void nextLine() noexcept {
    // Counting stops at the largest value rather than overflow; such a line is
    // far beyond the limit anyway.
    if (line_ < std::numeric_limits<std::int64_t>::max()) ++line_;
    column_ = columnOffset_;
  }

  // One VLQ number at `p`. Single-digit numbers, by far the most common, take
  // the first branch.
  static Step readNumber(const char*& p, const char* end, std::int64_t& number,
                         ModelErrorKind& error) noexcept {
    if (p == end) {
      error = ModelErrorKind::VlqUnexpectedEnd;
      return Step::Failed;
    }
    std::uint8_t digit = kDigitValue[static_cast<unsigned char>(*p)];
    if (digit < 32) {
      ++p;
      const std::int64_t magnitude = digit >> 1;
      number = (digit & 1) ? -magnitude : magnitude;
      return Step::Ok;
    }
    std::uint64_t value = 0;
    unsigned shift = 0;
    for (;;) {
      if (digit == kNotDigit) {
        error = ModelErrorKind::VlqInvalidDigit;
        return Step::Failed;
      }
      if (shift > 63) {
        error = ModelErrorKind::VlqOverflow;
        return Step::Failed;
      }
      ++p;
      value += static_cast<std::uint64_t>(digit & 31) << shift;
      shift += 5;
      if ((digit & 32) == 0) break;
      if (p == end) {
        error = ModelErrorKind::VlqUnexpectedEnd;
        return Step::Failed;
      }
      digit = kDigitValue[static_cast<unsigned char>(*p)];
    }
    const auto magnitude = static_cast<std::int64_t>(value >> 1);
    number = (value & 1) ? -magnitude : magnitude;
    return Step::Ok;
  }

  // Reads a delta at `p` and adds it to `running`, which must stay within
  // 0..2^32-1.
  static Step readDelta(const char*& p, const char* end, std::int64_t& running,
                        ModelErrorKind& error) noexcept {
    std::int64_t delta = 0;
    if (readNumber(p, end, delta, error) != Step::Ok) return Step::Failed;
    if (__builtin_add_overflow(running, delta, &running) || running > kMaxValue) {
      error = ModelErrorKind::ValueTooLarge;
      return Step::Failed;
    }
    if (running < 0) {
      error = ModelErrorKind::NegativeValue;
      return Step::Failed;
    }
    return Step::Ok;
  }

  static bool atSegmentEnd(const char* p, const char* end) noexcept {
    return p == end || *p == ',' || *p == ';';
  }

  // One segment at the cursor; the running values stay in locals meanwhile.
  Step readSegment() {
    const char* p = cursor_;
    const Step step = readSegmentAt(p);
    cursor_ = p;
    return step;
  }

  Step readSegmentAt(const char*& p) {
    const char* const end = end_;
    if (readDelta(p, end, column_, error_) != Step::Ok) return Step::Failed;
    if (atSegmentEnd(p, end)) return store(Segment::columnOnly(static_cast<std::uint32_t>(column_)));

    if (readDelta(p, end, source_, error_) != Step::Ok ||
        readDelta(p, end, originalLine_, error_) != Step::Ok ||
        readDelta(p, end, originalColumn_, error_) != Step::Ok) {
      return Step::Failed;
    }
    if (static_cast<std::uint64_t>(source_) >= sources_.size()) {
      return fail(ModelErrorKind::SourceIndexOutOfRange);
    }
    Segment segment = Segment::mapped(static_cast<std::uint32_t>(column_), sources_[source_],
                                      static_cast<std::uint32_t>(originalLine_),
                                      static_cast<std::uint32_t>(originalColumn_));
    if (atSegmentEnd(p, end)) return store(segment);

    if (readDelta(p, end, name_, error_) != Step::Ok) return Step::Failed;
    if (static_cast<std::uint64_t>(name_) >= names_.size()) {
      return fail(ModelErrorKind::NameIndexOutOfRange);
    }
    segment.name = names_[name_];
    // A five-field segment needs no separator: the next byte starts afresh.
    return store(segment);
  }

  Step store(const Segment& segment) {
    if (line_ < 0) return Step::Ok;  // read and validated, but before the first line
    if (line_ >= kMaxGeneratedLines) {
      detail_ = "generated line " + std::to_string(line_) + " is beyond the limit of " +
                std::to_string(kMaxGeneratedLines) + " lines";
      return fail(ModelErrorKind::ValueTooLarge);
    }
    const auto index = static_cast<std::size_t>(line_);
    if (index != pendingLine_) {
      flush();
      if (map_.lines.size() <= index) map_.lines.resize(index + 1);
      pendingLine_ = index;
    }
    pending_.push_back(segment);
    return Step::Ok;
  }

  // Moves the segments gathered for the current line into it with one
  // allocation: growing every line's list segment by segment costs several
  // allocations per line.
  void flush() {
    if (pending_.empty()) return;
    GeneratedLine& line = map_.lines[pendingLine_];
    line.segments.reserve(line.segments.size() + pending_.size());
    for (const Segment& segment : pending_) line.append(segment);
    pending_.clear();
  }

  SourceMap& map_;
  const char* cursor_;
  const char* end_;
  const std::vector<std::uint32_t>& sources_;  // input source index -> map source index
  const std::vector<std::uint32_t>& names_;    // input name index -> map name index
  std::int64_t line_;
  const std::int64_t columnOffset_;
  std::int64_t column_;
  std::int64_t source_ = 0;
  std::int64_t originalLine_ = 0;
  std::int64_t originalColumn_ = 0;
  std::int64_t name_ = 0;
  std::vector<Segment> pending_;  // segments of line `pendingLine_` not yet stored
  std::size_t pendingLine_ = static_cast<std::size_t>(-1);
  ModelErrorKind error_ = ModelErrorKind::VlqInvalidDigit;
  std::optional<std::string> detail_;
};

}  // namespace

ModelStatus decodeMappings(SourceMap& map, std::string_view mappings,
                           std::span<const Text> sources,
                           std::span<const Text> sourcesContent,
                           std::span<const Text> names,
                           std::int64_t lineOffset, std::int64_t columnOffset) {
  std::vector<std::uint32_t> sourceIndex;
  sourceIndex.reserve(sources.size());
  for (const Text& source : sources) sourceIndex.push_back(internSource(map, source));

  std::vector<std::uint32_t> nameIndex;
  nameIndex.reserve(names.size());
  for (const Text& name : names) nameIndex.push_back(internName(map, name));

  for (std::size_t i = 0; i < sourcesContent.size() && i < sources.size(); ++i) {
    if (ModelStatus status = setSourceContent(map, sourceIndex[i], sourcesContent[i])) return status;
  }

  return MappingsDecoder(map, mappings, sourceIndex, nameIndex, lineOffset, columnOffset).run();
}

}  // namespace vornik
