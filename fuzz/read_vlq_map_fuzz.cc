// Reads arbitrary bytes as an input map text. Whatever the bytes, reading
// must end in a record or a ReadError with a position inside the text; and it
// must agree with a second reading of the text by simdjson's DOM parser, with
// the record's rules applied to the parsed value: the same record, or a
// failure where the rules call for one.
#include <simdjson.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "format/vlq_map.h"

using namespace vornik;
namespace dom = simdjson::dom;

namespace {

// What the DOM reading says reading must give.
enum class Verdict { Record, Failure, Unknown };

struct Expected {
  Verdict verdict = Verdict::Unknown;
  VlqMap record;
};

using TextList = std::optional<std::vector<std::optional<Text>>>;

bool readTextList(dom::element value, bool nullEntries, TextList& out) {
  if (value.is_null()) {
    out.reset();
    return true;
  }
  dom::array array;
  if (value.get_array().get(array)) return false;
  out.emplace();
  for (dom::element entry : array) {
    std::string_view text;
    if (nullEntries && entry.is_null()) {
      out->emplace_back();
    } else if (!entry.get_string().get(text)) {
      out->emplace_back(Text::copyOf(text));
    } else {
      return false;
    }
  }
  return true;
}

// Null: absent; an int64: that value; anything else fails. A double minus
// zero may have been written "-0", which reads as 0: undecidable here.
Verdict readOffset(dom::element value, std::optional<std::int64_t>& out) {
  if (value.is_null()) {
    out.reset();
    return Verdict::Record;
  }
  if (value.is_int64()) {
    out = value.get_int64().value_unsafe();
    return Verdict::Record;
  }
  if (value.is_double() && value.get_double().value_unsafe() == 0.0 &&
      std::signbit(value.get_double().value_unsafe())) {
    return Verdict::Unknown;
  }
  return Verdict::Failure;
}

// Applies the rules of one field to its value; stores into the record.
Verdict readField(std::size_t field, dom::element value, VlqMap& record) {
  switch (field) {
    case 0: {
      std::string_view text;
      if (value.get_string().get(text)) return Verdict::Failure;
      record.mappings = Text::copyOf(text);
      return Verdict::Record;
    }
    case 1: return readTextList(value, true, record.sources) ? Verdict::Record : Verdict::Failure;
    case 2: return readTextList(value, true, record.sourcesContent) ? Verdict::Record : Verdict::Failure;
    case 3: {
      TextList names;
      if (!readTextList(value, false, names)) return Verdict::Failure;
      if (names) {
        record.names.emplace();
        for (auto& name : *names) record.names->push_back(*name);
      } else {
        record.names.reset();
      }
      return Verdict::Record;
    }
    case 4: return readOffset(value, record.lineOffset);
    default: return readOffset(value, record.columnOffset);
  }
}

constexpr std::string_view kFields[] = {"mappings", "sources", "sourcesContent", "names", "lineOffset", "columnOffset"};

Expected expectedReading(std::string_view text) {
  static dom::parser parser;
  Expected expected;
  // The DOM parser skips a leading byte order mark; strict JSON has none, and
  // the reader refuses it like any other byte that cannot start a value.
  if (text.starts_with("\xEF\xBB\xBF")) {
    expected.verdict = Verdict::Failure;
    return expected;
  }
  dom::element root;
  switch (parser.parse(text.data(), text.size()).get(root)) {
    case simdjson::SUCCESS: break;
    // Numbers the DOM cannot hold, and nesting, are the reader's own business.
    case simdjson::NUMBER_ERROR:
    case simdjson::NUMBER_OUT_OF_RANGE:
    case simdjson::BIGINT_ERROR:
    case simdjson::DEPTH_ERROR:
    case simdjson::CAPACITY:
    case simdjson::MEMALLOC: return expected;
    default: expected.verdict = Verdict::Failure; return expected;
  }
  Verdict verdict = Verdict::Record;
  auto apply = [&](Verdict v) {
    if (verdict == Verdict::Failure) return;
    if (v != Verdict::Record) verdict = v;
  };
  if (root.is_object()) {
    bool seen[6] = {};
    const dom::object object = root.get_object().value_unsafe();
    for (dom::key_value_pair member : object) {
      for (std::size_t f = 0; f < 6; ++f) {
        if (member.key != kFields[f]) continue;
        if (seen[f]) apply(Verdict::Failure);  // a field's key given twice
        seen[f] = true;
        apply(readField(f, member.value, expected.record));
      }
      if (verdict == Verdict::Failure) break;
    }
    if (!seen[0]) apply(Verdict::Failure);
  } else if (root.is_array()) {
    dom::array array = root.get_array().value_unsafe();
    if (array.size() != 6) {
      apply(Verdict::Failure);
    } else {
      std::size_t f = 0;
      for (dom::element element : array) apply(readField(f++, element, expected.record));
    }
  } else {
    apply(Verdict::Failure);
  }
  expected.verdict = verdict;
  return expected;
}

bool sameTexts(const TextList& a, const TextList& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  if (a->size() != b->size()) return false;
  for (std::size_t i = 0; i < a->size(); ++i) {
    if ((*a)[i].has_value() != (*b)[i].has_value()) return false;
    if ((*a)[i] && !(*(*a)[i] == *(*b)[i])) return false;
  }
  return true;
}

bool sameRecord(const VlqMap& a, const VlqMap& b) {
  return a.mappings == b.mappings && sameTexts(a.sources, b.sources) && sameTexts(a.sourcesContent, b.sourcesContent) &&
         a.names == b.names && a.lineOffset == b.lineOffset && a.columnOffset == b.columnOffset;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const InputText text = InputText::copyOf(bytes);
  auto result = readVlqMap(text);
  const Expected expected = expectedReading(bytes);
  if (!result) {
    const ReadError& error = result.error();
    if (error.message.empty() || error.line == 0 || error.column == 0) std::abort();
    if (error.line > size + 1 || error.column > size + 1) std::abort();
    // The reader's nesting limit may lie below the DOM parser's.
    const bool nesting = error.message.starts_with("nesting deeper than");
    if (expected.verdict == Verdict::Record && !nesting) std::abort();
    return 0;
  }
  const VlqMap& map = result.value();
  if (map.mappings.size() > size) std::abort();
  if (expected.verdict == Verdict::Failure) std::abort();
  if (expected.verdict == Verdict::Record && !sameRecord(map, expected.record)) std::abort();
  return 0;
}
