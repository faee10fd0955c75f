#include "format/vlq_map.h"

#include <array>
#include <string_view>
#include <type_traits>
#include <utility>

#include "format/json/number.h"
#include "format/json/reader.h"
#include "format/json/text_position.h"
#include "format/json/value_description.h"

VORNIK_JSON_BEGIN
namespace {

// The fields in record order, which is also the order of the array form.
enum class Field : std::uint8_t { Mappings, Sources, SourcesContent, Names, LineOffset, ColumnOffset };
constexpr std::size_t kFieldCount = 6;
constexpr std::array<std::string_view, kFieldCount> kFieldNames = {"mappings", "sources",    "sourcesContent",
                                                                   "names",    "lineOffset", "columnOffset"};

constexpr std::string_view kExpectRecord = "struct VlqMap";
constexpr std::string_view kExpectString = "a string";
constexpr std::string_view kExpectSequence = "a sequence";
constexpr std::string_view kExpectI64 = "i64";

// The record is depth 1, its lists and the values of dropped keys depth 2.
constexpr int kFieldDepth = 2;

std::optional<Field> fieldNamed(std::string_view key) noexcept {
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    if (key == kFieldNames[i]) return static_cast<Field>(i);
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

// sources and sourcesContent (entries may be null), names (they may not).
template <class Entry>
bool readTextList(JsonReader& json, JsonItem& item, std::optional<std::vector<Entry>>& out) {
  constexpr bool kNullEntries = std::is_same_v<Entry, std::optional<Text>>;
  if (item.kind == JsonKind::Null) {
    out.reset();
    return readNull(json, item);
  }
  if (item.kind != JsonKind::Array) return json.failInvalidType(item, kExpectSequence);
  JsonArray array;
  if (!json.enterArray(item, kFieldDepth, array)) return false;
  std::vector<Entry> entries;
  JsonItem entry;
  for (;;) {
    switch (json.nextElement(array, entry)) {
      case JsonStep::Fault: return false;
      case JsonStep::End: out = std::move(entries); return true;
      case JsonStep::Item: break;
    }
    if (entry.kind == JsonKind::String) {
      Text text;
      if (!json.readText(entry, text)) return false;
      entries.emplace_back(std::move(text));
    } else if (kNullEntries && entry.kind == JsonKind::Null) {
      if (!readNull(json, entry)) return false;
      entries.emplace_back();
    } else {
      return json.failInvalidType(entry, kExpectString);
    }
  }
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

bool readField(JsonReader& json, Field field, JsonItem& item, VlqMap& map) {
  switch (field) {
    case Field::Mappings: return readMappings(json, item, map.mappings);
    case Field::Sources: return readTextList(json, item, map.sources);
    case Field::SourcesContent: return readTextList(json, item, map.sourcesContent);
    case Field::Names: return readTextList(json, item, map.names);
    case Field::LineOffset: return readOffset(json, item, map.lineOffset);
    case Field::ColumnOffset: return readOffset(json, item, map.columnOffset);
  }
  return false;
}

bool readObjectForm(JsonReader& json, JsonItem& root, VlqMap& map) {
  JsonObject object;
  if (!json.enterObject(root, 1, object)) return false;
  std::array<bool, kFieldCount> seen{};
  std::string_view key;
  std::size_t keyOffset = 0;
  JsonItem value;
  for (;;) {
    switch (json.nextMember(object, key, keyOffset, value)) {
      case JsonStep::Fault: return false;
      case JsonStep::End:
        if (!seen[static_cast<std::size_t>(Field::Mappings)]) {
          return json.fail("missing field `mappings`", object.close);
        }
        return true;
      case JsonStep::Item: break;
    }
    const std::optional<Field> field = fieldNamed(key);
    if (!field) {
      if (!json.skip(value, kFieldDepth)) return false;
      continue;
    }
    // Caught before the value is read: the value may be of any kind.
    const auto index = static_cast<std::size_t>(*field);
    if (seen[index]) {
      return json.fail("duplicate field `" + std::string(kFieldNames[index]) + "`", keyOffset);
    }
    seen[index] = true;
    if (!readField(json, *field, value, map)) return false;
  }
}

bool readArrayForm(JsonReader& json, JsonItem& root, VlqMap& map) {
  JsonArray array;
  if (!json.enterArray(root, 1, array)) return false;
  JsonItem element;
  for (std::size_t count = 0; count < kFieldCount; ++count) {
    switch (json.nextElement(array, element)) {
      case JsonStep::Fault: return false;
      case JsonStep::End:
        return json.fail(
            "invalid length " + std::to_string(count) + ", expected " + std::string(kExpectRecord) + " with 6 elements",
            array.close);
      case JsonStep::Item: break;
    }
    if (!readField(json, static_cast<Field>(count), element, map)) return false;
  }
  const std::size_t afterLast = json.nextTokenOffset();
  switch (json.nextElement(array, element)) {
    case JsonStep::Fault: return false;
    case JsonStep::End: return true;
    case JsonStep::Item: return json.fail("expected `]` after the sixth element", afterLast);
  }
  return false;
}

bool readRecord(JsonReader& json, VlqMap& map) {
  JsonItem root;
  if (!json.start(root)) return false;
  switch (root.kind) {
    case JsonKind::Object:
      if (!readObjectForm(json, root, map)) return false;
      break;
    case JsonKind::Array:
      if (!readArrayForm(json, root, map)) return false;
      break;
    default: return json.failInvalidType(root, kExpectRecord);
  }
  return json.finish();
}

}  // namespace

// This kernel's reader; readVlqMap (kernels.cc) chooses among them.
Result<VlqMap, ReadError> readVlqMap(const InputText& text) {
  JsonReader json(text);
  VlqMap map;
  if (!readRecord(json, map)) {
    const JsonFault& fault = json.fault();
    const TextPosition at = positionOf(json.text(), fault.offset);
    return ReadError{fault.message, at.line, at.column};
  }
  return map;
}

VORNIK_JSON_END
