#include "format/json/reader.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/reused_blocks.h"
#include "base/size_limits.h"
#include "format/json/diagnosis.h"
#include "format/json/number.h"
#include "format/json/value_description.h"

VORNIK_JSON_BEGIN
namespace {

namespace ondemand = simdjson::ondemand;

JsonKind kindOf(char first) noexcept {
  switch (first) {
    case '{': return JsonKind::Object;
    case '[': return JsonKind::Array;
    case '"': return JsonKind::String;
    case 'n': return JsonKind::Null;
    case 't':
    case 'f': return JsonKind::Boolean;
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9': return JsonKind::Number;
    default: return JsonKind::Invalid;
  }
}

std::string_view trimTrailingWhitespace(std::string_view token) noexcept {
  while (!token.empty()) {
    const char c = token.back();
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
    token.remove_suffix(1);
  }
  return token;
}

// The document's top-level value, read without simdjson's check that nothing
// follows it: finish() checks that, after the reader has named any fault
// that comes earlier.
ondemand::document_reference rootOf(ondemand::document& document) noexcept { return document; }

// True when simdjson scans texts with its portable kernel on this processor.
bool structuralScanIsPortable() noexcept {
  static const bool portable = simdjson::get_active_implementation()->name() == "fallback";
  return portable;
}

// The thread's parser for small texts, with room for kReusedParserBytes; null
// when that room cannot be had.
simdjson::ondemand::parser* threadParser() noexcept {
  thread_local simdjson::ondemand::parser parser;
  thread_local bool ready = parser.allocate(kReusedParserBytes, kMaxJsonDepth + 1) == simdjson::SUCCESS;
  return ready ? &parser : nullptr;
}

}  // namespace

JsonReader::JsonReader(const InputText& input) noexcept
    : input_(input),
      text_(input.view()),
      paddedSize_(input.size() + InputText::kPadding),
      shortTexts_(input.size() + simdjson::SIMDJSON_PADDING) {}

bool JsonReader::start(JsonItem& root) {
  const std::size_t first = skipJsonWhitespace(text_, 0);
  if (first == text_.size()) return failWith(endOfInput(text_));

  // simdjson keeps per-depth bookkeeping (in builds with its development
  // checks): room for every depth the reader accepts.
  simdjson::error_code scan = simdjson::SUCCESS;
  simdjson::ondemand::parser* shared = text_.size() <= kReusedParserBytes ? threadParser() : nullptr;
  if (shared != nullptr) {
    parser_ = shared;
  } else {
    scan = ownParser_.allocate(text_.size(), kMaxJsonDepth + 1);
  }
  if (scan == simdjson::SUCCESS) {
    scan = parser_->iterate(text_.data(), text_.size(), paddedSize_).get(document_);
  }
  // simdjson's portable structural scan, the one it runs on processors
  // without SSE 4.2 and PCLMUL, does not check the encoding as the others do
  // (bytes outside strings, control characters after a backslash): there the
  // reader scans the text for such faults itself, before anything is read.
  if (scan == simdjson::SUCCESS && structuralScanIsPortable()) {
    if (std::optional<JsonFault> fault = findEncodingFault(text_)) return failWith(std::move(*fault));
  }
  switch (scan) {
    case simdjson::SUCCESS: break;
    case simdjson::UTF8_ERROR:
    case simdjson::UNESCAPED_CHARS:
    case simdjson::UNCLOSED_STRING: return failWith(explainEncodingFault(text_));
    case simdjson::CAPACITY: return fail("the text is too large to read (4 GiB or more)", 0);
    case simdjson::MEMALLOC: return fail("out of memory while reading the text", 0);
    default: return fail("malformed JSON", 0);
  }

  root = JsonItem{};
  root.offset = first;
  root.kind = kindOf(text_[first]);
  root.root = true;
  if (root.kind == JsonKind::Object || root.kind == JsonKind::Array) {
    simdjson::error_code error = document_.get_value().get(root.value);
    if (error == simdjson::INCOMPLETE_ARRAY_OR_OBJECT) {
      // simdjson refuses up front a top-level container that does not end
      // with its closing bracket (a container left open, something after
      // it). Such a text is malformed, but the fault to report is the first
      // one in reading order, which may come earlier: so the text is iterated
      // again without that check and read like any other.
      error =
          parser_->iterate_allow_incomplete_json(simdjson::padded_string_view(text_.data(), text_.size(), paddedSize_))
              .get(document_);
      if (error == simdjson::SUCCESS) error = document_.get_value().get(root.value);
    }
    if (error != simdjson::SUCCESS) return fail("malformed JSON", first);
  }
  return true;
}

bool JsonReader::finish() {
  const std::size_t rest = skipJsonWhitespace(text_, cursor_);
  if (rest != text_.size()) return fail("trailing characters after the JSON value", rest);
  return true;
}

bool JsonReader::readText(JsonItem& item, Text& out) {
  assert(item.kind == JsonKind::String);
  const std::string_view token = rawToken(item);
  ondemand::raw_json_string raw;
  if (!rawString(item, raw) || !unescapeText(item, raw, token.size(), out)) return false;
  cursor_ = item.offset + token.size();
  return true;
}

bool JsonReader::unescapeText(const JsonItem& item, ondemand::raw_json_string raw, std::size_t tokenSize, Text& out) {
  // The unescaped string is never longer than its JSON form; the unescaper
  // may store up to SIMDJSON_PADDING bytes past its end.
  const std::size_t room = tokenSize + simdjson::SIMDJSON_PADDING;
  std::string_view value;
  if (tokenSize < kSharedTextMinBytes) {
    if (!unescape(item, raw, shortTexts_.reserve(room), value)) return false;
    out = shortTexts_.commit(value.size());
  } else {
    // A long string's own buffer. A large one (a mappings text, a large
    // source) is made on a pool thread and freed once decoded: reused_blocks
    // keeps its pages for the next.
    std::shared_ptr<char[]> buffer = reused_blocks::sharedBuffer(room);
    if (!unescape(item, raw, buffer.get(), value)) return false;
    out = Text::sharing(std::shared_ptr<const void>(std::move(buffer)), value);
  }
  return true;
}

bool JsonReader::readTextInPlace(JsonItem& item, Text& out) {
  assert(item.kind == JsonKind::String);
  if (text_.size() > kInPlaceInputMaxBytes) return readText(item, out);
  const std::string_view token = rawToken(item);
  ondemand::raw_json_string raw;
  if (!rawString(item, raw)) return false;
  // The scan of the whole text has checked that every string ends: the first
  // quote after the opening one closes it unless a backslash comes first.
  const char* const first = raw.raw();
  const auto left = static_cast<std::size_t>(text_.data() + text_.size() - first);
  const auto* quote = static_cast<const char*>(std::memchr(first, '"', left));
  const std::size_t length = quote == nullptr ? 0 : static_cast<std::size_t>(quote - first);
  if (quote == nullptr || std::memchr(first, '\\', length) != nullptr) {
    if (!unescapeText(item, raw, token.size(), out)) return false;
  } else {
    out = length == 0 ? Text() : input_.share(std::string_view(first, length));
  }
  cursor_ = item.offset + token.size();
  return true;
}

bool JsonReader::unescape(const JsonItem& item, ondemand::raw_json_string raw, char* dst, std::string_view& value) {
  auto* out = reinterpret_cast<std::uint8_t*>(dst);
  if (parser_->unescape(raw, out).get(value) != simdjson::SUCCESS) {
    return failWith(explainBadString(text_, item.offset));
  }
  return true;
}

bool JsonReader::readString(JsonItem& item, std::string_view& out) {
  assert(item.kind == JsonKind::String);
  const std::string_view token = rawToken(item);
  const simdjson::error_code error =
      item.root ? rootOf(document_).get_string().get(out) : item.value.get_string().get(out);
  if (error != simdjson::SUCCESS) return failWith(explainBadString(text_, item.offset));
  cursor_ = item.offset + token.size();
  return true;
}

bool JsonReader::readScalar(JsonItem& item, std::string_view& token) {
  if (item.offset >= text_.size()) return failWith(endOfInput(text_));
  const std::string_view raw = rawToken(item);
  token = trimTrailingWhitespace(raw);
  if (auto fault = checkScalarToken(token, item.offset, item.closer != 0, item.closer)) {
    return failWith(std::move(*fault));
  }
  cursor_ = item.offset + raw.size();
  return true;
}

bool JsonReader::skip(JsonItem& item, int depth) {
  // An explicit stack instead of recursion: the nesting of a hostile text
  // must not reach the depth of the thread's stack.
  struct Frame {
    bool isObject;
    JsonArray array;
    JsonObject object;
  };
  std::vector<Frame> open;
  JsonItem current = item;
  std::string_view scratch;
  std::size_t keyOffset = 0;
  for (;;) {
    const int currentDepth = depth + static_cast<int>(open.size());
    switch (current.kind) {
      case JsonKind::Array:
        open.push_back(Frame{false, {}, {}});
        if (!enterArray(current, currentDepth, open.back().array)) return false;
        break;
      case JsonKind::Object:
        open.push_back(Frame{true, {}, {}});
        if (!enterObject(current, currentDepth, open.back().object)) return false;
        break;
      case JsonKind::String:
        if (!readString(current, scratch)) return false;
        break;
      default:
        if (!readScalar(current, scratch)) return false;
        break;
    }
    // Find the next value to read, closing the containers that have ended.
    for (;;) {
      if (open.empty()) return true;
      Frame& top = open.back();
      const JsonStep step =
          top.isObject ? nextMember(top.object, scratch, keyOffset, current) : nextElement(top.array, current);
      if (step == JsonStep::Fault) return false;
      if (step == JsonStep::Item) break;
      open.pop_back();
    }
  }
}

template <class State, class Container>
bool JsonReader::enterContainer(JsonItem& item, int depth, State& state, simdjson::simdjson_result<Container> container,
                                ExplainStep explain) {
  if (!checkDepth(item, depth)) return false;
  Container value;
  if (std::move(container).get(value) != simdjson::SUCCESS || value.begin().get(state.it) != simdjson::SUCCESS ||
      value.end().get(state.end) != simdjson::SUCCESS) {
    return failWith(explain(text_, item.offset + 1, true));
  }
  state.first = true;
  cursor_ = item.offset + 1;
  return true;
}

template <class State>
bool JsonReader::stepPastEnd(State& state) {
  if (!state.first) ++state.it;
  if (state.it != state.end) return false;
  state.close = skipJsonWhitespace(text_, cursor_);
  cursor_ = state.close + 1;
  return true;
}

bool JsonReader::enterArray(JsonItem& item, int depth, JsonArray& array) {
  assert(item.kind == JsonKind::Array);
  return enterContainer(item, depth, array, item.value.get_array(), explainArrayStep);
}

JsonStep JsonReader::nextElement(JsonArray& array, JsonItem& element) {
  if (stepPastEnd(array)) return JsonStep::End;
  ondemand::value value;
  if ((*array.it).get(value) != simdjson::SUCCESS) {
    failWith(explainArrayStep(text_, cursor_, array.first));
    return JsonStep::Fault;
  }
  element = itemOf(value, array.first ? 0 : ']');
  array.first = false;
  return JsonStep::Item;
}

bool JsonReader::enterObject(JsonItem& item, int depth, JsonObject& object) {
  assert(item.kind == JsonKind::Object);
  return enterContainer(item, depth, object, item.value.get_object(), explainObjectStep);
}

JsonStep JsonReader::nextMember(JsonObject& object, std::string_view& key, std::size_t& keyOffset, JsonItem& value) {
  if (stepPastEnd(object)) return JsonStep::End;
  ondemand::field field;
  if ((*object.it).get(field) != simdjson::SUCCESS) {
    failWith(explainObjectStep(text_, cursor_, object.first));
    return JsonStep::Fault;
  }
  keyOffset = static_cast<std::size_t>(field.key().raw() - 1 - text_.data());
  if (field.unescaped_key(false).get(key) != simdjson::SUCCESS) {
    failWith(explainBadString(text_, keyOffset));
    return JsonStep::Fault;
  }
  value = itemOf(field.value(), 0);
  object.first = false;
  return JsonStep::Item;
}

bool JsonReader::failInvalidType(JsonItem& item, std::string_view expected) {
  std::string found;
  switch (item.kind) {
    case JsonKind::Object: found = kMapDescription; break;
    case JsonKind::Array: found = kSequenceDescription; break;
    case JsonKind::String: {
      std::string_view value;
      if (!readString(item, value)) return false;
      found = describeString(value);
      break;
    }
    default: {
      std::string_view token;
      if (!readScalar(item, token)) return false;
      found = describeScalar(token);
      break;
    }
  }
  return fail("invalid type: " + found + ", expected " + std::string(expected), item.offset);
}

std::size_t JsonReader::nextTokenOffset() const noexcept { return skipJsonWhitespace(text_, cursor_); }

bool JsonReader::fail(std::string message, std::size_t offset) {
  return failWith(JsonFault{std::move(message), offset});
}

JsonItem JsonReader::itemOf(ondemand::value value, char closer) noexcept {
  JsonItem item;
  item.offset = static_cast<std::size_t>(value.raw_json_token().data() - text_.data());
  // Past the last token simdjson points at the zero padding; a value can only
  // lie after what has been read.
  if (item.offset < cursor_ || item.offset > text_.size()) item.offset = text_.size();
  item.kind = item.offset < text_.size() ? kindOf(text_[item.offset]) : JsonKind::Invalid;
  item.closer = closer;
  item.value = value;
  return item;
}

std::string_view JsonReader::rawToken(JsonItem& item) noexcept {
  if (!item.root) return item.value.raw_json_token();
  std::string_view token;
  if (document_.raw_json_token().get(token) != simdjson::SUCCESS) return {};
  return token;
}

bool JsonReader::rawString(JsonItem& item, ondemand::raw_json_string& raw) {
  const simdjson::error_code error =
      item.root ? rootOf(document_).get_raw_json_string().get(raw) : item.value.get_raw_json_string().get(raw);
  if (error != simdjson::SUCCESS) return fail("malformed JSON", item.offset);
  return true;
}

bool JsonReader::failWith(JsonFault fault) {
  fault_ = std::move(fault);
  return false;
}

bool JsonReader::checkDepth(const JsonItem& item, int depth) {
  if (depth <= kMaxJsonDepth) return true;
  return fail("nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels", item.offset);
}

VORNIK_JSON_END
