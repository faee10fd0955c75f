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
        return ModelError{error_, std::move(detail_)};
      }
    }
    return {};
  }

 private:
  Step fail(ModelErrorKind kind) noexcept {
    error_ = kind;
    return Step::Failed;
  }

  bool atSegmentEnd() const noexcept {
    return cursor_ == end_ || *cursor_ == ',' || *cursor_ == ';';
  }

  void nextLine() noexcept {
    // Counting stops at the largest value rather than overflow; such a line is
    // far beyond the limit anyway.
    if (line_ < std::numeric_limits<std::int64_t>::max()) ++line_;
    column_ = columnOffset_;
  }

  // One VLQ number, starting at the cursor.
  Step readNumber(std::int64_t& number) noexcept {
    std::uint64_t value = 0;
    unsigned shift = 0;
    for (;;) {
      if (cursor_ == end_) return fail(ModelErrorKind::VlqUnexpectedEnd);
      const std::uint8_t digit = kDigitValue[static_cast<unsigned char>(*cursor_)];
      if (digit == kNotDigit) return fail(ModelErrorKind::VlqInvalidDigit);
      if (shift > 63) return fail(ModelErrorKind::VlqOverflow);
      ++cursor_;
      value += static_cast<std::uint64_t>(digit & 31) << shift;
      shift += 5;
      if ((digit & 32) == 0) break;
    }
    const auto magnitude = static_cast<std::int64_t>(value >> 1);
    number = (value & 1) ? -magnitude : magnitude;
    return Step::Ok;
  }

  // Reads a delta and adds it to `running`, which must stay within 0..2^32-1.
  Step readDelta(std::int64_t& running) noexcept {
    std::int64_t delta = 0;
    if (readNumber(delta) != Step::Ok) return Step::Failed;
    if (__builtin_add_overflow(running, delta, &running)) return fail(ModelErrorKind::ValueTooLarge);
    if (running > kMaxValue) return fail(ModelErrorKind::ValueTooLarge);
    if (running < 0) return fail(ModelErrorKind::NegativeValue);
    return Step::Ok;
  }

  Step readSegment() {
    if (readDelta(column_) != Step::Ok) return Step::Failed;
    if (atSegmentEnd()) return store(Segment::columnOnly(static_cast<std::uint32_t>(column_)));

    if (readDelta(source_) != Step::Ok || readDelta(originalLine_) != Step::Ok ||
        readDelta(originalColumn_) != Step::Ok) {
      return Step::Failed;
    }
    if (static_cast<std::uint64_t>(source_) >= sources_.size()) {
      return fail(ModelErrorKind::SourceIndexOutOfRange);
    }
    Segment segment = Segment::mapped(static_cast<std::uint32_t>(column_), sources_[source_],
                                      static_cast<std::uint32_t>(originalLine_),
                                      static_cast<std::uint32_t>(originalColumn_));
    if (atSegmentEnd()) return store(segment);

    if (readDelta(name_) != Step::Ok) return Step::Failed;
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
    if (index != currentIndex_ || current_ == nullptr) {
      if (map_.lines.size() <= index) map_.lines.resize(index + 1);
      current_ = &map_.lines[index];
      currentIndex_ = index;
    }
    current_->append(segment);
    return Step::Ok;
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
  GeneratedLine* current_ = nullptr;  // the line last appended to (lines only grow after it)
  std::size_t currentIndex_ = 0;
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
