#pragma once
// JsonReader: strict RFC 8259 reading of one JSON text, value by value, on
// simdjson's on-demand parser.
//
// simdjson's structural scan checks the whole text up front: UTF-8, unescaped
// control characters in strings and unterminated strings. Its on-demand
// iteration checks commas, colons and brackets as the caller walks the values,
// and its string unescaping checks escapes (including surrogate pairs). What it
// leaves open is closed here: literals and numbers are checked against the
// grammar, values that the caller drops are walked and checked like any other
// (iteratively, with a nesting limit), and nothing but whitespace may follow
// the top-level value. When simdjson only reports that something is wrong, the
// reader looks at the bytes again from the last good position to name the
// offending byte (see diagnosis.h).
//
// Protocol: every JsonItem handed out must be consumed by exactly one of
// readText, readString, readScalar, skip, enterArray, enterObject or
// failInvalidType before the next item of its container is asked for. After a
// call returns false (or JsonStep::Fault), fault() tells why and the reader is
// done.
//
// The reader is built once per simdjson kernel (see kernel.h); this
// header declares the copy of the translation unit's kernel.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "format/input_text.h"
#include "format/json/fault.h"
#include "format/json/kernel.h"
#include "format/json/text_chunks.h"
#include "model/text.h"

static_assert(vornik::InputText::kPadding >= simdjson::SIMDJSON_PADDING, "simdjson reads this far past the text");

VORNIK_JSON_BEGIN

// The kind of a value, told by its first byte; a literal or number is checked
// only when it is read.
enum class JsonKind : std::uint8_t {
  Object,
  Array,
  String,
  Null,     // starts with `n`
  Boolean,  // starts with `t` or `f`
  Number,   // starts with `-` or a digit
  Invalid,  // cannot start a value (or the input ended)
};

// A value about to be read.
struct JsonItem {
  simdjson::ondemand::value value;  // not used for a top-level scalar
  std::size_t offset = 0;           // of its first byte
  JsonKind kind = JsonKind::Invalid;
  char closer = 0;    // `]` or `}` when the value follows a comma in that container
  bool root = false;  // the top-level value
};

struct JsonArray {
  simdjson::ondemand::array_iterator it{};
  simdjson::ondemand::array_iterator end{};
  bool first = true;
  std::size_t close = 0;  // offset of the `]`, once the array has ended
};

struct JsonObject {
  simdjson::ondemand::object_iterator it{};
  simdjson::ondemand::object_iterator end{};
  bool first = true;
  std::size_t close = 0;  // offset of the `}`, once the object has ended
};

enum class JsonStep : std::uint8_t { Item, End, Fault };

class JsonReader {
 public:
  explicit JsonReader(const InputText& input) noexcept;
  JsonReader(const JsonReader&) = delete;
  JsonReader& operator=(const JsonReader&) = delete;

  // Scans the whole text and hands out the top-level value.
  [[nodiscard]] bool start(JsonItem& root);
  // Checks that only whitespace follows the top-level value.
  [[nodiscard]] bool finish();

  // Each reading call takes an item of the kind it reads (readScalar: a
  // literal, a number, or an invalid value, which it reports).

  // A string value as a Text (see kSharedTextMinBytes).
  [[nodiscard]] bool readText(JsonItem& item, Text& out);
  // readText, except that a string without escapes in an input of at most
  // kInPlaceInputMaxBytes is the input's own bytes, which the Text then keeps
  // alive: for a value that is dropped soon after reading.
  [[nodiscard]] bool readTextInPlace(JsonItem& item, Text& out);
  // A string value, unescaped into the reader's scratch space (valid while the
  // reader lives).
  [[nodiscard]] bool readString(JsonItem& item, std::string_view& out);
  // A literal or number, checked; `token` is its text without whitespace.
  [[nodiscard]] bool readScalar(JsonItem& item, std::string_view& token);
  // Reads and checks any value, `depth` being its nesting depth, and drops it.
  [[nodiscard]] bool skip(JsonItem& item, int depth);

  [[nodiscard]] bool enterArray(JsonItem& item, int depth, JsonArray& array);
  JsonStep nextElement(JsonArray& array, JsonItem& element);
  [[nodiscard]] bool enterObject(JsonItem& item, int depth, JsonObject& object);
  // The next member: its unescaped key (valid while the reader lives), the
  // offset of the key's opening quote, and its value.
  JsonStep nextMember(JsonObject& object, std::string_view& key, std::size_t& keyOffset, JsonItem& value);

  // Reads the value as far as needed to describe it, then fails with
  // "invalid type: <description>, expected <expected>" at the value.
  [[nodiscard]] bool failInvalidType(JsonItem& item, std::string_view expected);
  // Records `message` at `offset` and returns false.
  bool fail(std::string message, std::size_t offset);

  // Offset of the first byte after the last value read that is not whitespace.
  std::size_t nextTokenOffset() const noexcept;

  const JsonFault& fault() const noexcept { return fault_; }
  std::string_view text() const noexcept { return text_; }

 private:
  // What is wrong after an element or member of a container (diagnosis.h).
  using ExplainStep = JsonFault (*)(std::string_view text, std::size_t cursor, bool first);
  // Starts iterating `container` (the item's array or object) into `state`.
  template <class State, class Container>
  bool enterContainer(JsonItem& item, int depth, State& state, simdjson::simdjson_result<Container> container,
                      ExplainStep explain);
  // Moves to the container's next value; true, past the closing bracket, when
  // there is none.
  template <class State>
  bool stepPastEnd(State& state);
  JsonItem itemOf(simdjson::ondemand::value value, char closer) noexcept;
  std::string_view rawToken(JsonItem& item) noexcept;
  bool rawString(JsonItem& item, simdjson::ondemand::raw_json_string& raw);
  // Unescapes the string, whose JSON form is `tokenSize` bytes, into a Text
  // (see kSharedTextMinBytes).
  bool unescapeText(const JsonItem& item, simdjson::ondemand::raw_json_string raw, std::size_t tokenSize, Text& out);
  // Unescapes the string into `dst` (room for its JSON form plus padding).
  bool unescape(const JsonItem& item, simdjson::ondemand::raw_json_string raw, char* dst, std::string_view& value);
  bool failWith(JsonFault fault);
  bool checkDepth(const JsonItem& item, int depth);

  const InputText& input_;
  std::string_view text_;
  std::size_t paddedSize_;
  // Texts up to kReusedParserBytes use a parser kept by the thread, so small
  // reads make no large allocations (and page faults) each time; larger ones
  // get a parser of their own that is released with the reader.
  simdjson::ondemand::parser ownParser_;
  simdjson::ondemand::parser* parser_ = &ownParser_;
  simdjson::ondemand::document document_;
  std::size_t cursor_ = 0;  // just past the last value read; only whitespace until the next token
  TextChunks shortTexts_;
  JsonFault fault_;
};

VORNIK_JSON_END
