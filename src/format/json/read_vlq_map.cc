#include "format/vlq_map.h"

#include <array>
#include <string_view>
#include <type_traits>
#include <utility>

#include "format/json/number.h"
#include "format/json/reader.h"
#include "format/json/text_position.h"
#include "format/json/value_description.h"
#include "model/mappings_extent.h"

VORNIK_JSON_BEGIN
namespace {

// The fields in record order, which is also the order of the array form,
// then those that only ReadOptions make fields.
enum class Field : std::uint8_t {
  Mappings,
  Sources,
  SourcesContent,
  Names,
  LineOffset,
  ColumnOffset,
  IgnoreList,
  GoogleIgnoreList,
  SourceRoot,
  DebugId,
  RangeMappings,
};
constexpr std::size_t kRecordFieldCount = 6;  // the array form's
constexpr std::size_t kFieldCount = 11;
constexpr std::array<std::string_view, kFieldCount> kFieldNames = {
    "mappings",   "sources",      "sourcesContent", "names",
    "lineOffset", "columnOffset", "ignoreList",     "x_google_ignoreList",
    "sourceRoot", "debugId",      "rangeMappings"};

constexpr std::string_view kExpectRecord = "struct VlqMap";
constexpr std::string_view kExpectString = "a string";
constexpr std::string_view kExpectSequence = "a sequence";
constexpr std::string_view kExpectI64 = "i64";
constexpr std::string_view kExpectU32 = "u32";
constexpr std::string_view kExpectSection = "a section";
constexpr std::string_view kExpectOffset = "a section offset";

// A top-level record is depth 1, its lists and the values of dropped keys
// depth 2; a record inside an index map lies deeper (see readSection).
constexpr int kRecordDepth = 1;

// Whether the options make `field` one (the record's own six always are).
bool isRead(Field field, const ReadOptions& options) noexcept {
  switch (field) {
    case Field::IgnoreList:
    case Field::GoogleIgnoreList: return options.ignoreList;
    case Field::SourceRoot: return options.sourceRoot;
    case Field::DebugId: return options.debugId;
    case Field::RangeMappings: return options.rangeMappings;
    default: return true;
  }
}

std::optional<Field> fieldNamed(std::string_view key, const ReadOptions& options) noexcept {
  for (std::size_t i = 0; i < kRecordFieldCount; ++i) {
    if (key == kFieldNames[i]) return static_cast<Field>(i);
  }
  if (!options.any()) return std::nullopt;
  for (std::size_t i = kRecordFieldCount; i < kFieldCount; ++i) {
    const auto field = static_cast<Field>(i);
    if (key == kFieldNames[i] && isRead(field, options)) return field;
  }
  return std::nullopt;
}

// A value of kind Null is null once it has been read without error.
bool readNull(JsonReader& json, JsonItem& item) {
  std::string_view token;
  return json.readScalar(item, token);
}

bool readMappings(JsonReader& json, JsonItem& item, Text& out) {
  if (item.kind != JsonKind::String) return json.failInvalidType(item, kExpectString);
  // The mappings are let go as soon as they are decoded: they may keep a
  // small input alive until then.
  return json.readTextInPlace(item, out);
}

// A list: null, or an array whose every element `readEntry(element, entries)`
// reads and appends.
template <class Entry, class ReadEntry>
bool readList(JsonReader& json, JsonItem& item, int depth, std::optional<std::vector<Entry>>& out,
              const ReadEntry& readEntry) {
  if (item.kind == JsonKind::Null) {
    out.reset();
    return readNull(json, item);
  }
  if (item.kind != JsonKind::Array) return json.failInvalidType(item, kExpectSequence);
  JsonArray array;
  if (!json.enterArray(item, depth, array)) return false;
  std::vector<Entry> entries;
  JsonItem entry;
  for (;;) {
    switch (json.nextElement(array, entry)) {
      case JsonStep::Fault: return false;
      case JsonStep::End: out = std::move(entries); return true;
      case JsonStep::Item: break;
    }
    if (!readEntry(entry, entries)) return false;
  }
}

// A string or null (absent).
bool readOptionalText(JsonReader& json, JsonItem& item, std::optional<Text>& out) {
  if (item.kind == JsonKind::Null) {
    out.reset();
    return readNull(json, item);
  }
  if (item.kind != JsonKind::String) return json.failInvalidType(item, kExpectString);
  Text text;
  if (!json.readText(item, text)) return false;
  out = std::move(text);
  return true;
}

// sources and sourcesContent (entries may be null), names (they may not).
template <class Entry>
bool readTextList(JsonReader& json, JsonItem& item, int depth, std::optional<std::vector<Entry>>& out) {
  constexpr bool kNullEntries = std::is_same_v<Entry, std::optional<Text>>;
  return readList(json, item, depth, out, [&](JsonItem& entry, std::vector<Entry>& entries) {
    if (entry.kind == JsonKind::String) {
      Text text;
      if (!json.readText(entry, text)) return false;
      entries.emplace_back(std::move(text));
      return true;
    }
    if (kNullEntries && entry.kind == JsonKind::Null) {
      if (!readNull(json, entry)) return false;
      entries.emplace_back();
      return true;
    }
    return json.failInvalidType(entry, kExpectString);
  });
}

// An integer in the signed 64-bit range. Integers from 2^63 to 2^64-1 are
// invalid values; other numbers (fractions, exponents, below the range, 2^64
// or more) are described as floating point.
bool readOffset(JsonReader& json, JsonItem& item, std::optional<std::int64_t>& out) {
  if (item.kind == JsonKind::Null) {
    out.reset();
    return readNull(json, item);
  }
  if (item.kind != JsonKind::Number) return json.failInvalidType(item, kExpectI64);
  std::string_view token;
  if (!json.readScalar(item, token)) return false;
  const JsonNumber number = scanJsonNumber(token);
  constexpr std::uint64_t kMinMagnitude = std::uint64_t{1} << 63;  // of INT64_MIN
  if (number.fitsU64 && !number.negative && number.magnitude >= kMinMagnitude) {
    return json.fail("invalid value: " + describeInteger(number.magnitude) + ", expected i64", item.offset);
  }
  if (!number.fitsU64 || (number.negative && number.magnitude > kMinMagnitude)) {
    return json.fail("invalid type: " + describeScalar(token) + ", expected i64", item.offset);
  }
  out = number.negative ? static_cast<std::int64_t>(0 - number.magnitude) : static_cast<std::int64_t>(number.magnitude);
  return true;
}

// An integer from 0 to 2^32 - 1, described as readOffset describes numbers.
bool readIndex(JsonReader& json, JsonItem& item, std::uint32_t& out) {
  if (item.kind != JsonKind::Number) return json.failInvalidType(item, kExpectU32);
  std::string_view token;
  if (!json.readScalar(item, token)) return false;
  const JsonNumber number = scanJsonNumber(token);
  if (number.fitsU64 && !number.negative && number.magnitude > 0xFFFFFFFFu) {
    return json.fail("invalid value: " + describeInteger(number.magnitude) + ", expected u32", item.offset);
  }
  if (!number.fitsU64 || (number.negative && number.magnitude != 0)) {
    return json.fail("invalid type: " + describeScalar(token) + ", expected u32", item.offset);
  }
  out = static_cast<std::uint32_t>(number.magnitude);
  return true;
}

// ignoreList: null, or an array of source indices.
bool readIndexList(JsonReader& json, JsonItem& item, int depth, std::optional<std::vector<std::uint32_t>>& out) {
  return readList(json, item, depth, out, [&](JsonItem& entry, std::vector<std::uint32_t>& entries) {
    std::uint32_t index = 0;
    if (!readIndex(json, entry, index)) return false;
    entries.push_back(index);
    return true;
  });
}

// What the members of an object form held besides its fields.
struct ObjectRest {
  std::optional<std::vector<std::uint32_t>> googleIgnoreList;
  bool sections = false;  // a "sections" key: an index map if there is no "mappings"
};

bool readField(JsonReader& json, Field field, JsonItem& item, int depth, VlqMap& map, ObjectRest& rest) {
  switch (field) {
    case Field::Mappings: return readMappings(json, item, map.mappings);
    case Field::Sources: return readTextList(json, item, depth, map.sources);
    case Field::SourcesContent: return readTextList(json, item, depth, map.sourcesContent);
    case Field::Names: return readTextList(json, item, depth, map.names);
    case Field::LineOffset: return readOffset(json, item, map.lineOffset);
    case Field::ColumnOffset: return readOffset(json, item, map.columnOffset);
    case Field::IgnoreList: return readIndexList(json, item, depth, map.ignoreList);
    case Field::GoogleIgnoreList: return readIndexList(json, item, depth, rest.googleIgnoreList);
    case Field::SourceRoot: return readOptionalText(json, item, map.sourceRoot);
    case Field::DebugId: return readOptionalText(json, item, map.debugId);
    case Field::RangeMappings: return readOptionalText(json, item, map.rangeMappings);
  }
  return false;
}

// How an object form ended: a record, or no "mappings" but "sections" (an
// index map, which readIndexMap reads again from the start).
enum class ObjectForm : std::uint8_t { Failed, Record, IndexMap };

ObjectForm readObjectForm(JsonReader& json, JsonItem& root, int depth, const ReadOptions& options, VlqMap& map) {
  JsonObject object;
  if (!json.enterObject(root, depth, object)) return ObjectForm::Failed;
  std::array<bool, kFieldCount> seen{};
  ObjectRest rest;
  std::string_view key;
  std::size_t keyOffset = 0;
  JsonItem value;
  for (;;) {
    switch (json.nextMember(object, key, keyOffset, value)) {
      case JsonStep::Fault: return ObjectForm::Failed;
      case JsonStep::End:
        if (!seen[static_cast<std::size_t>(Field::Mappings)]) {
          if (rest.sections) return ObjectForm::IndexMap;
          json.fail("missing field `mappings`", object.close);
          return ObjectForm::Failed;
        }
        if (!map.ignoreList) map.ignoreList = std::move(rest.googleIgnoreList);
        return ObjectForm::Record;
      case JsonStep::Item: break;
    }
    const std::optional<Field> field = fieldNamed(key, options);
    if (!field) {
      if (key == "sections") rest.sections = true;
      if (!json.skip(value, depth + 1)) return ObjectForm::Failed;
      continue;
    }
    // Caught before the value is read: the value may be of any kind.
    const auto index = static_cast<std::size_t>(*field);
    if (seen[index]) {
      json.fail("duplicate field `" + std::string(kFieldNames[index]) + "`", keyOffset);
      return ObjectForm::Failed;
    }
    seen[index] = true;
    if (!readField(json, *field, value, depth + 1, map, rest)) return ObjectForm::Failed;
  }
}

bool readArrayForm(JsonReader& json, JsonItem& root, int depth, VlqMap& map) {
  JsonArray array;
  if (!json.enterArray(root, depth, array)) return false;
  ObjectRest rest;
  JsonItem element;
  for (std::size_t count = 0; count < kRecordFieldCount; ++count) {
    switch (json.nextElement(array, element)) {
      case JsonStep::Fault: return false;
      case JsonStep::End:
        return json.fail(
            "invalid length " + std::to_string(count) + ", expected " + std::string(kExpectRecord) + " with 6 elements",
            array.close);
      case JsonStep::Item: break;
    }
    if (!readField(json, static_cast<Field>(count), element, depth + 1, map, rest)) return false;
  }
  const std::size_t afterLast = json.nextTokenOffset();
  switch (json.nextElement(array, element)) {
    case JsonStep::Fault: return false;
    case JsonStep::End: return true;
    case JsonStep::Item: return json.fail("expected `]` after the sixth element", afterLast);
  }
  return false;
}

bool before(const GeneratedPosition& a, const GeneratedPosition& b) noexcept {
  return a.line < b.line || (a.line == b.line && a.column < b.column);
}

// 0-based, as the offsets and the mappings give it.
std::string describePosition(const GeneratedPosition& at) {
  return "generated line " + std::to_string(at.line) + ", column " + std::to_string(at.column);
}

// Where the last segment of a section lies in the generated code, the
// section's own offsets applied as decoding applies them; none when it has
// no segment there (or its mappings do not decode, which decoding reports).
std::optional<GeneratedPosition> lastSegmentIn(const VlqSection& section) {
  const std::int64_t columnOffset = section.map.columnOffset.value_or(0);
  std::optional<GeneratedPosition> last = lastSegmentPosition(section.map.mappings.view(), columnOffset);
  std::int64_t line = 0;
  if (!last || __builtin_add_overflow(last->line, section.map.lineOffset.value_or(0), &line) || line < 0) {
    return std::nullopt;
  }
  // Within 2^63: a line beyond kMaxGeneratedLines fails to decode anyway.
  if (line == 0) last->column += section.column;
  if (__builtin_add_overflow(line, std::int64_t{section.line}, &last->line)) return std::nullopt;
  return last;
}

// The sections of an index map. Its root is read again from the start, as an
// object whose only field is "sections"; other keys are dropped.
bool readSections(JsonReader& json, JsonItem& item, int depth, const ReadOptions& options,
                  std::vector<VlqSection>& sections);

// Walks the members of an object: member(key, keyOffset, value) reads each
// (or skips it), and end(object) checks what the object held at its close.
template <class Member, class End>
bool readMembers(JsonReader& json, JsonItem& item, int depth, const Member& member, const End& end) {
  JsonObject object;
  if (!json.enterObject(item, depth, object)) return false;
  std::string_view key;
  std::size_t keyOffset = 0;
  JsonItem value;
  for (;;) {
    switch (json.nextMember(object, key, keyOffset, value)) {
      case JsonStep::Fault: return false;
      case JsonStep::End: return end(object);
      case JsonStep::Item: break;
    }
    if (!member(key, keyOffset, value)) return false;
  }
}

// Notes a field as read, failing when it was read before.
bool firstTime(JsonReader& json, bool& seen, std::string_view key, std::size_t keyOffset) {
  if (seen) return json.fail("duplicate field `" + std::string(key) + "`", keyOffset);
  seen = true;
  return true;
}

bool readIndexMap(JsonReader& json, JsonItem& root, int depth, const ReadOptions& options, VlqMap& map) {
  bool seen = false;
  bool seenDebugId = false;
  return readMembers(
      json, root, depth,
      [&](std::string_view key, std::size_t keyOffset, JsonItem& value) {
        if (options.debugId && key == kFieldNames[static_cast<std::size_t>(Field::DebugId)]) {
          return firstTime(json, seenDebugId, key, keyOffset) && readOptionalText(json, value, map.debugId);
        }
        if (key != "sections") return json.skip(value, depth + 1);
        return firstTime(json, seen, key, keyOffset) && readSections(json, value, depth + 1, options, map.sections);
      },
      [&](const JsonObject&) {
        map.indexMap = true;
        return true;
      });
}

// A section's offset: {"line": L, "column": C}, both required.
bool readSectionOffset(JsonReader& json, JsonItem& item, int depth, VlqSection& section) {
  if (item.kind != JsonKind::Object) return json.failInvalidType(item, kExpectOffset);
  bool seenLine = false;
  bool seenColumn = false;
  return readMembers(
      json, item, depth,
      [&](std::string_view key, std::size_t keyOffset, JsonItem& value) {
        if (key == "line") return firstTime(json, seenLine, key, keyOffset) && readIndex(json, value, section.line);
        if (key == "column") {
          return firstTime(json, seenColumn, key, keyOffset) && readIndex(json, value, section.column);
        }
        return json.skip(value, depth + 1);
      },
      [&](const JsonObject& object) {
        if (!seenLine) return json.fail("missing field `line`", object.close);
        if (!seenColumn) return json.fail("missing field `column`", object.close);
        return true;
      });
}

// A section's map: a record, which may not be an index map itself.
bool readSectionMap(JsonReader& json, JsonItem& item, int depth, const ReadOptions& options, VlqMap& map) {
  const std::size_t at = item.offset;
  switch (item.kind) {
    case JsonKind::Object:
      switch (readObjectForm(json, item, depth, options, map)) {
        case ObjectForm::Failed: return false;
        case ObjectForm::Record: return true;
        case ObjectForm::IndexMap:
          return json.fail("a section's map is an index map itself, which a section may not hold", at);
      }
      return false;
    case JsonKind::Array: return readArrayForm(json, item, depth, map);
    default: return json.failInvalidType(item, kExpectRecord);
  }
}

bool readSection(JsonReader& json, JsonItem& item, int depth, const ReadOptions& options, VlqSection& section) {
  if (item.kind != JsonKind::Object) return json.failInvalidType(item, kExpectSection);
  bool seenOffset = false;
  bool seenMap = false;
  return readMembers(
      json, item, depth,
      [&](std::string_view key, std::size_t keyOffset, JsonItem& value) {
        if (key == "url") return json.fail("a section must hold its map: `url` is not supported", keyOffset);
        if (key == "offset") {
          return firstTime(json, seenOffset, key, keyOffset) && readSectionOffset(json, value, depth + 1, section);
        }
        if (key == "map") {
          return firstTime(json, seenMap, key, keyOffset) &&
                 readSectionMap(json, value, depth + 1, options, section.map);
        }
        return json.skip(value, depth + 1);
      },
      [&](const JsonObject& object) {
        if (!seenOffset) return json.fail("missing field `offset`", object.close);
        if (!seenMap) return json.fail("missing field `map`", object.close);
        return true;
      });
}

bool readSections(JsonReader& json, JsonItem& item, int depth, const ReadOptions& options,
                  std::vector<VlqSection>& sections) {
  if (item.kind != JsonKind::Array) return json.failInvalidType(item, kExpectSequence);
  JsonArray array;
  if (!json.enterArray(item, depth, array)) return false;
  JsonItem element;
  // The last segment of the sections so far, where the next may not start.
  std::optional<GeneratedPosition> lastSegment;
  for (;;) {
    switch (json.nextElement(array, element)) {
      case JsonStep::Fault: return false;
      case JsonStep::End: return true;
      case JsonStep::Item: break;
    }
    const std::size_t at = element.offset;
    VlqSection section;
    if (!readSection(json, element, depth + 1, options, section)) return false;
    const GeneratedPosition start{section.line, section.column};
    if (!sections.empty()) {
      const VlqSection& previous = sections.back();
      if (section.line < previous.line || (section.line == previous.line && section.column < previous.column)) {
        return json.fail("the sections are not in the order of their offsets", at);
      }
    }
    if (lastSegment && !before(*lastSegment, start)) {
      return json.fail("the sections overlap: this one starts at " + describePosition(start) +
                           ", and the sections before it have a segment at " + describePosition(*lastSegment),
                       at);
    }
    if (std::optional<GeneratedPosition> last = lastSegmentIn(section)) lastSegment = last;
    sections.push_back(std::move(section));
  }
}

bool readRecord(JsonReader& json, const ReadOptions& options, VlqMap& map) {
  JsonItem root;
  if (!json.start(root)) return false;
  switch (root.kind) {
    case JsonKind::Object:
      switch (readObjectForm(json, root, kRecordDepth, options, map)) {
        case ObjectForm::Failed: return false;
        case ObjectForm::Record: break;
        // Read again, as an index map.
        case ObjectForm::IndexMap: return false;
      }
      break;
    case JsonKind::Array:
      if (!readArrayForm(json, root, kRecordDepth, map)) return false;
      break;
    default: return json.failInvalidType(root, kExpectRecord);
  }
  return json.finish();
}

bool readIndexMapRecord(JsonReader& json, const ReadOptions& options, VlqMap& map) {
  JsonItem root;
  return json.start(root) && readIndexMap(json, root, kRecordDepth, options, map) && json.finish();
}

ReadError readErrorOf(const JsonReader& json) {
  const JsonFault& fault = json.fault();
  const TextPosition at = positionOf(json.text(), fault.offset);
  return ReadError{fault.message, at.line, at.column};
}

}  // namespace

// This kernel's reader; readVlqMap (kernels.cc) chooses among them.
Result<VlqMap, ReadError> readVlqMap(const InputText& text, const ReadOptions& options) {
  {
    JsonReader json(text);
    VlqMap map;
    if (readRecord(json, options, map)) return map;
    // A reader that failed without a fault stopped at an index map.
    if (!json.fault().message.empty()) return readErrorOf(json);
  }
  JsonReader json(text);
  VlqMap map;
  if (!readIndexMapRecord(json, options, map)) return readErrorOf(json);
  return map;
}

VORNIK_JSON_END
