/*
 * Turns one map given from JavaScript, a JSON text or an object, into a RemapInput, reading its
 * fields through Node-API in a fixed order that getters on the map can observe. readRemapInput
 * drives the work: a text goes through JSON.parse first, then a MapReader checks and reads each
 * field, and the first failure ends the reading. What outlasts a single map sits in the
 * RemapReading passed in: the chunk that short texts are written to, the kept contents and the
 * names arrays, which are read later, one name at a time. A RemapFailure either carries an error
 * to throw or is empty, which means that a JavaScript exception is already pending and must be
 * left to propagate.
 */
#include "addon/remap_input.h"

#include <cmath>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "addon/call.h"
#include "base/size_limits.h"

namespace vornik::addon {
namespace {

// The words that follow "is" in an error message, article included. An array has no case of its
// own, since napi_typeof reports it as an object.
const char* typeName(napi_valuetype type) noexcept {
  switch (type) {
    case napi_undefined: return "undefined";
    case napi_null: return "null";
    case napi_boolean: return "a boolean";
    case napi_number: return "a number";
    case napi_string: return "a string";
    case napi_symbol: return "a symbol";
    case napi_object: return "an object";
    case napi_function: return "a function";
    case napi_external: return "an external";
    case napi_bigint: return "a bigint";
  }
  return "a value";
}

// Reads the pieces of one map; every Node-API failure becomes the pending
// exception or a generic error.
class MapReader {
 public:
  // Holds references to the name and the reading, so a reader must not outlive either;
  // readRemapInput makes one on its stack for a single map.
  MapReader(napi_env env, const RemapMapName& name, RemapReading& reading)
      : env_(env), name_(name), reading_(reading) {}

  Result<napi_valuetype, RemapFailure> typeOf(napi_value value) const { return typeOfValue(env_, value); }
  Result<napi_value, RemapFailure> property(napi_value object, const char* key) const {
    return propertyOf(env_, object, key);
  }
  Result<bool, RemapFailure> truthy(napi_value value) const { return truthyValue(env_, value); }

  // The length of `value` when it is an array, else none.
  Result<std::optional<std::uint32_t>, RemapFailure> arrayLength(napi_value value) const {
    bool isArray = false;
    if (napi_status status = napi_is_array(env_, value, &isArray); status != napi_ok) {
      return hostFailure(env_, status, "Failed to read a map");
    }
    // Not being an array is no failure here: each caller decides whether that means an error,
    // another form of the field or a more helpful message.
    if (!isArray) return std::optional<std::uint32_t>();
    std::uint32_t length = 0;
    if (napi_status status = napi_get_array_length(env_, value, &length); status != napi_ok) {
      return hostFailure(env_, status, "Failed to read a map");
    }
    return std::optional<std::uint32_t>(length);
  }

  Result<napi_value, RemapFailure> element(napi_value array, std::uint32_t index) const {
    napi_value value = nullptr;
    if (napi_status status = napi_get_element(env_, array, index, &value); status != napi_ok) {
      return hostFailure(env_, status, "Failed to read a map");
    }
    return value;
  }

  // A string that is likely long (the mappings): copied once on its own.
  Result<Text, RemapFailure> longText(napi_value string) const {
    // The value must already be known to be a string: anything else would end in the generic host
    // error instead of one that names the field.
    Result<InputText, CallError> read = readString(env_, string);
    if (!read) return hostFailure(env_, read.error().status, "Failed to read a string of a map");
    const InputText& input = read.value();
    return input.share(input.view());
  }

  // `what` is worded to go on from the map's name, so it begins with a verb ("is null, not a
  // source map") or with the field at fault ("`sources` is not an array").
  RemapFailure fail(RemapErrorKind kind, const std::string& what) const {
    return RemapFailure{name_.error(kind, what)};
  }

  // The entries of a list: each a string, or (where `nullable`) a value
  // without a text (null, undefined, a hole), none. `each(i, text)` takes them.
  template <class Each>
  std::optional<RemapFailure> texts(napi_value array, std::uint32_t length, const char* field, bool nullable,
                                    Each each) const {
    // The length was taken before the loop, and reading an element can run a getter that shortens
    // the array; the indices past the new end then read as undefined and are handled like holes.
    for (std::uint32_t i = 0; i < length; ++i) {
      Result<napi_value, RemapFailure> value = element(array, i);
      if (!value) return std::move(value).error();
      // Reading the text doubles as the type test: a value that is no string comes back as none,
      // so the type is asked for only on that rarer path.
      Result<std::optional<Text>, RemapFailure> entry = reading_.text(value.value());
      if (!entry) return std::move(entry).error();
      if (entry.value()) {
        each(i, std::move(*entry.value()));
        continue;
      }
      Result<napi_valuetype, RemapFailure> type = typeOf(value.value());
      if (!type) return std::move(type).error();
      if (!nullable || (type.value() != napi_null && type.value() != napi_undefined)) {
        return notAString(field, i, type.value(), nullable);
      }
      // The empty text holds the place, so later entries keep their indices: ["a.js", null,
      // "b.js"] gives three entries and a segment with source 2 still means "b.js".
      each(i, Text());
    }
    return std::nullopt;
  }

  // With field "sources", index 2 and a number found there, the message says "`sources[2]` is a
  // number, not a string or null"; the last two words appear only where null is allowed.
  RemapFailure notAString(const char* field, std::uint32_t i, napi_valuetype type, bool nullable) const {
    return fail(RemapErrorKind::TypeError, std::string("`") + field + "[" + std::to_string(i) + "]` is " +
                                               typeName(type) + ", not a string" + (nullable ? " or null" : ""));
  }

  // The list at `field` when it is truthy (remapping reads a falsy one as
  // none): its length, or none.
  Result<std::optional<std::pair<napi_value, std::uint32_t>>, RemapFailure> optionalList(napi_value object,
                                                                                         const char* field) const {
    using List = std::optional<std::pair<napi_value, std::uint32_t>>;
    Result<napi_value, RemapFailure> value = property(object, field);
    if (!value) return std::move(value).error();
    // Truthiness is tested before the array check, so 0, false or an empty string counts as no
    // list, while {} is truthy and gets the error below.
    Result<bool, RemapFailure> present = truthy(value.value());
    if (!present) return std::move(present).error();
    if (!present.value()) return List();
    Result<std::optional<std::uint32_t>, RemapFailure> length = arrayLength(value.value());
    if (!length) return std::move(length).error();
    if (!length.value()) return fail(RemapErrorKind::TypeError, std::string("`") + field + "` is not an array");
    return List(std::pair(value.value(), *length.value()));
  }

  // The contents: each string kept as it is, by index; null, undefined or a
  // hole is none.
  std::optional<RemapFailure> contents(napi_value array, std::uint32_t length, std::vector<std::uint32_t>& kept) const {
    kept.reserve(length);
    for (std::uint32_t i = 0; i < length; ++i) {
      Result<napi_value, RemapFailure> value = element(array, i);
      if (!value) return std::move(value).error();
      Result<napi_valuetype, RemapFailure> type = typeOf(value.value());
      if (!type) return std::move(type).error();
      if (type.value() == napi_string) {
        // Only the JavaScript value is kept, without copying its characters. The index counts
        // across all the maps read with this RemapReading: if 5 contents were kept before, ["x",
        // null, "y"] becomes 5, kNoIndex, 6.
        Result<std::uint32_t, RemapFailure> index = reading_.keep(value.value());
        if (!index) return std::move(index).error();
        kept.push_back(index.value());
      } else if (type.value() == napi_null || type.value() == napi_undefined) {
        kept.push_back(kNoIndex);
      } else {
        return notAString("sourcesContent", i, type.value(), true);
      }
    }
    return std::nullopt;
  }

  // Decoded mappings: an array of lines, each an array of segments of 1, 4
  // or 5 numbers; the sources and names keep the map's own indices. The
  // wrapper's `flatten` reads them into a Uint32Array (the line count, then
  // for each line its segment count, then each segment's field count and
  // fields), which is read here in one piece, or gives [line, fault] of the
  // first segment it refuses.
  Result<SourceMap, RemapFailure> decoded(napi_value lines) const {
    napi_value undefined = nullptr;
    napi_value flat = nullptr;
    // One call into JavaScript flattens the whole array, where reading each number through
    // Node-API would take a call per value. If `flatten` throws, the status is a failure and
    // hostFailure leaves that exception pending.
    napi_status status = napi_get_undefined(env_, &undefined);
    if (status == napi_ok) status = napi_call_function(env_, undefined, reading_.flatten(), 1, &lines, &flat);
    if (status != napi_ok) return hostFailure(env_, status, "Failed to read the decoded mappings");
    bool isTypedArray = false;
    if (status = napi_is_typedarray(env_, flat, &isTypedArray); status != napi_ok) {
      return hostFailure(env_, status, "Failed to read the decoded mappings");
    }
    // The kind of the returned value tells the outcome: a typed array is success, anything else is
    // read as the pair describing the refusal.
    if (!isTypedArray) return refusedSegment(flat);
    napi_typedarray_type type = napi_uint32_array;
    std::size_t length = 0;
    void* data = nullptr;
    if (status = napi_get_typedarray_info(env_, flat, &type, &length, &data, nullptr, nullptr); status != napi_ok) {
      return hostFailure(env_, status, "Failed to read the decoded mappings");
    }
    // The span points straight into the typed array's memory without a copy, so it is consumed at
    // once and must not be kept beyond this call.
    return fromFlat(std::span<const std::uint32_t>(static_cast<const std::uint32_t*>(data), length));
  }

 private:
  // The segments of a flattened decoded map (which `flatten` has checked).
  Result<SourceMap, RemapFailure> fromFlat(std::span<const std::uint32_t> flat) const {
    // `at` moves over the counts and fields in the order `flatten` wrote them, and relies on the
    // counts matching the array's length. One line with the segments [0,0,0,0] and [4] arrives as
    // 1, 2, 4,0,0,0,0, 1,4: one line, two segments, then four fields and one field.
    SourceMap map;
    std::size_t at = 0;
    const std::uint32_t lineCount = flat[at++];
    // Tested before the reserve below, so that an excessive line count is refused before memory is
    // set aside for it.
    if (lineCount > kMaxGeneratedLines) {
      return fail(RemapErrorKind::Error,
                  "the decoded `mappings` hold more than " + std::to_string(kMaxGeneratedLines) + " lines");
    }
    map.lines.reserve(lineCount);
    // A segment of four fields takes five numbers with its count, so 1000 of them on one line,
    // 5002 numbers, reserve room for 1000. Segments of one field take two numbers each and may
    // make the store grow further.
    map.segmentStore.reserve(flat.size() / 5);
    for (std::uint32_t l = 0; l < lineCount; ++l) {
      const std::uint32_t count = flat[at++];
      for (std::uint32_t s = 0; s < count; ++s) {
        const std::uint32_t fields = flat[at++];
        // The defaults stand for the fields a segment leaves out: with one field it has neither
        // source nor name, with four it has no name. The array has five places, so `fields` must
        // not exceed 5.
        std::uint32_t values[5] = {0, kNoIndex, 0, 0, kNoIndex};
        for (std::uint32_t f = 0; f < fields; ++f) values[f] = flat[at++];
        map.appendSegment(l, Segment{values[0], values[1], values[2], values[3], values[4]});
      }
    }
    return map;
  }

  // The error for what `flatten` refused: [line, fault], the fault 0 for a
  // line that is no array, 1 for a segment that is no array of 1, 4 or 5
  // values, 2 for a value that is no integer from 0 to 4294967295.
  RemapFailure refusedSegment(napi_value refused) const {
    napi_value element = nullptr;
    std::uint32_t line = 0;
    std::uint32_t fault = 0;
    if (napi_get_element(env_, refused, 0, &element) == napi_ok) napi_get_value_uint32(env_, element, &line);
    if (napi_get_element(env_, refused, 1, &element) == napi_ok) napi_get_value_uint32(env_, element, &fault);
    const std::string where = std::to_string(line);
    if (fault == 0)
      return fail(RemapErrorKind::TypeError, "line " + where + " of the decoded `mappings` is not an array");
    if (fault == 1) {
      return fail(RemapErrorKind::TypeError,
                  "a segment on line " + where + " of the decoded `mappings` is not an array of 1, 4 or 5 numbers");
    }
    return fail(RemapErrorKind::TypeError, "a segment on line " + where +
                                               " of the decoded `mappings` holds a value that is not an integer from 0 "
                                               "to 4294967295");
  }

  napi_env env_;
  const RemapMapName& name_;
  RemapReading& reading_;
};

// The value of JSON.parse(text), as remapping parses a map given as a text;
// its SyntaxError becomes one that names the map.
Result<napi_value, RemapFailure> parseJson(napi_env env, napi_value text, const RemapMapName& name) {
  napi_value global = nullptr;
  napi_value json = nullptr;
  napi_value parse = nullptr;
  napi_value parsed = nullptr;
  // JSON and its parse are looked up on the global object at each call, so a replacement installed
  // by the program is the one that runs.
  napi_status status = napi_get_global(env, &global);
  if (status == napi_ok) status = napi_get_named_property(env, global, "JSON", &json);
  if (status == napi_ok) status = napi_get_named_property(env, json, "parse", &parse);
  if (status == napi_ok) status = napi_call_function(env, json, parse, 1, &text, &parsed);
  if (status == napi_ok) return parsed;
  // Without a pending exception the failure came from Node-API itself, and its status is all there
  // is to report.
  bool pending = false;
  napi_is_exception_pending(env, &pending);
  if (!pending) return hostFailure(env, status, "Failed to parse a map");
  napi_value exception = nullptr;
  napi_value syntaxError = nullptr;
  napi_value message = nullptr;
  bool isSyntaxError = false;
  // The exception has to be taken off first: while one is pending, Node-API calls that may run
  // JavaScript, such as the property reads below, refuse to work.
  napi_get_and_clear_last_exception(env, &exception);
  // Each step must succeed for the error to be reworded; if one does not, control falls through to
  // the rethrow.
  if (napi_get_named_property(env, global, "SyntaxError", &syntaxError) == napi_ok &&
      napi_instanceof(env, exception, syntaxError, &isSyntaxError) == napi_ok && isSyntaxError &&
      napi_get_named_property(env, exception, "message", &message) == napi_ok) {
    Result<InputText, CallError> reason = readString(env, message);
    if (reason) return RemapFailure{name.error(RemapErrorKind::SyntaxError, std::string(reason.value().view()))};
  }
  napi_throw(env, exception);  // anything else JSON.parse throws goes on as it is
  // Empty, because the exception thrown again above is what the caller has to let through.
  return RemapFailure{};
}

}  // namespace

// Call it right after the failed Node-API call, while the exception state still belongs to that
// call. The pending check comes on top of the status because a call can report some other status
// with an exception waiting, and the script's own exception takes precedence over a generic
// message.
RemapFailure hostFailure(napi_env env, napi_status status, const char* what) {
  bool pending = false;
  if (status == napi_pending_exception || (napi_is_exception_pending(env, &pending) == napi_ok && pending)) {
    return RemapFailure{};
  }
  return RemapFailure{RemapError{RemapErrorKind::Error, std::string(what) + " (" + statusName(status) + ")"}};
}

Result<napi_valuetype, RemapFailure> typeOfValue(napi_env env, napi_value value) {
  napi_valuetype type = napi_undefined;
  if (napi_status status = napi_typeof(env, value, &type); status != napi_ok) {
    return hostFailure(env, status, "Failed to read a value");
  }
  return type;
}

// Where the type alone settles the answer no coercion is made. Booleans, numbers, strings and
// bigints depend on their value, so 0, NaN, 0n and the empty string come out false through
// napi_coerce_to_bool.
Result<bool, RemapFailure> truthyValue(napi_env env, napi_value value) {
  Result<napi_valuetype, RemapFailure> type = typeOfValue(env, value);
  if (!type) return std::move(type).error();
  switch (type.value()) {
    case napi_undefined:
    case napi_null: return false;
    case napi_object:
    case napi_function:
    case napi_symbol:
    case napi_external: return true;
    default: break;
  }
  napi_value coerced = nullptr;
  bool flag = false;
  napi_status status = napi_coerce_to_bool(env, value, &coerced);
  if (status == napi_ok) status = napi_get_value_bool(env, coerced, &flag);
  if (status != napi_ok) return hostFailure(env, status, "Failed to read a value");
  return flag;
}

// A missing property is no failure: it reads as undefined. A getter or proxy may run here and
// throw, which comes back as an empty failure with the exception pending.
Result<napi_value, RemapFailure> propertyOf(napi_env env, napi_value object, const char* key) {
  napi_value value = nullptr;
  if (napi_status status = napi_get_named_property(env, object, key, &value); status != napi_ok) {
    return hostFailure(env, status, "Failed to read a value");
  }
  return value;
}

// Makes two JavaScript arrays to hold the contents and names, since a handle dies with the scope
// it was made in while an element lives as long as its array. Call it in a scope that lasts for
// the whole reading, before shorter ones are opened. A non-null contents_ marks the switch, so a
// repeated call does nothing; contents kept earlier stay in ownContents_.
std::optional<RemapFailure> RemapReading::keepBeyondScopes() {
  if (contents_ != nullptr) return std::nullopt;
  napi_status status = napi_create_array(env_, &contents_);
  if (status == napi_ok) status = napi_create_array(env_, &names_);
  if (status != napi_ok) return hostFailure(env_, status, "Failed to read the maps");
  return std::nullopt;
}

// Must run once for each map, in map order and also for a map without names, because mapNames_,
// namesArrays_, nameValues_ and namesOf_ are all indexed by the map's number.
std::optional<RemapFailure> RemapReading::keepNames(std::optional<napi_value> names, const RemapMapName& name) {
  mapNames_.push_back(name);
  namesArrays_.push_back(nullptr);
  nameValues_.emplace_back();
  if (!names || names_ == nullptr) {
    // Read in the call's scope, the array lasts as it is.
    if (names) namesArrays_.back() = *names;
    namesOf_.push_back(kNoIndex);
    return std::nullopt;
  }
  // The array is appended to names_, and its place there is noted because it can differ from the
  // map's number: if map 0 has no names and map 1 has some, namesOf_ holds kNoIndex for map 0 and
  // 0 for map 1.
  std::uint32_t count = 0;
  napi_status status = napi_get_array_length(env_, names_, &count);
  if (status == napi_ok) status = napi_set_element(env_, names_, count, *names);
  if (status != napi_ok) return hostFailure(env_, status, "Failed to keep a map's names");
  namesOf_.push_back(count);
  return std::nullopt;
}

// Reads one name on demand, so a bad entry that the result does not use raises no error. The map
// must have given a names array. Handles fetched here are stored for later calls, so the handle
// scope open at the time must last until the names have been used.
Result<Text, RemapFailure> RemapReading::nameText(std::size_t map, std::uint32_t index) {
  napi_value& names = namesArrays_[map];
  napi_value value = nullptr;
  napi_status status = napi_ok;
  std::vector<napi_value>& values = nameValues_[map];
  // First use of this map's names: the array is fetched from names_ if it was stored there, and
  // since `names` is a reference, the handle is remembered in namesArrays_. The values start as
  // nullptr, meaning not read yet.
  if (values.empty()) {
    std::uint32_t count = 0;
    if (names == nullptr) status = napi_get_element(env_, names_, namesOf_[map], &names);
    if (status == napi_ok) status = napi_get_array_length(env_, names, &count);
    values.assign(count, nullptr);
  }
  if (status == napi_ok) status = napi_get_element(env_, names, index, &value);
  if (status != napi_ok) return hostFailure(env_, status, "Failed to read a name of a map");
  if (index >= values.size()) values.resize(index + 1, nullptr);  // an array that changed length since it was read
  // Stored before the type check so that name() can hand back this very JavaScript string later.
  values[index] = value;
  Result<std::optional<Text>, RemapFailure> read = text(value);
  if (!read) return std::move(read).error();
  if (read.value()) return std::move(*read.value());
  napi_valuetype type = napi_undefined;
  napi_typeof(env_, value, &type);
  return RemapFailure{mapNames_[map].error(
      RemapErrorKind::TypeError, "`names[" + std::to_string(index) + "]` is " + typeName(type) + ", not a string")};
}

// Valid only after nameText succeeded for the same map and index, as that call fills the slot; no
// bounds or null check is made here.
napi_value RemapReading::name(std::size_t map, std::uint32_t index) const { return nameValues_[map][index]; }

// Contents go to ownContents_ as plain handles until keepBeyondScopes has run, and to the
// contents_ array afterwards, under one running number. With two in ownContents_ and kept_ at 2,
// the next goes to element 0 of contents_ and is returned as index 2. A failed store leaves kept_
// as it was.
Result<std::uint32_t, RemapFailure> RemapReading::keep(napi_value content) {
  if (contents_ == nullptr) {
    ownContents_.push_back(content);
  } else if (napi_status status = napi_set_element(env_, contents_, kept_ - ownContents_.size(), content);
             status != napi_ok) {
    return hostFailure(env_, status, "Failed to keep a content");
  }
  return kept_++;
}

// Undoes the numbering of keep(): with two own contents, index 1 is the second handle and index 2
// is element 0 of contents_. The caller must filter out kNoIndex, which stands for a source
// without content.
Result<napi_value, RemapFailure> RemapReading::content(std::uint32_t index) const {
  if (index < ownContents_.size()) return ownContents_[index];
  napi_value value = nullptr;
  if (napi_status status = napi_get_element(env_, contents_, index - ownContents_.size(), &value); status != napi_ok) {
    return hostFailure(env_, status, "Failed to make the result's contents");
  }
  return value;
}

Result<std::optional<Text>, RemapFailure> RemapReading::text(napi_value value) {
  // Written straight into the chunk's room; a text that may not have fitted
  // (the host stops short of the end, inside a character at worst) is read
  // again on its own.
  constexpr std::size_t kChunkBytes = 16 * 1024;
  constexpr std::size_t kMinRoom = 1024;
  constexpr std::size_t kLongestCharacter = 4;
  // Too little room left: a fresh chunk is started and the rest of the old one is given up. Texts
  // already handed out share ownership of the old chunk, so it lives until the last of them is
  // gone.
  if (size_ - used_ < kMinRoom) {
    chunk_ = std::shared_ptr<char[]>(new char[kChunkBytes]);
    size_ = kChunkBytes;
    used_ = 0;
  }
  char* room = chunk_.get() + used_;
  std::size_t written = 0;
  const napi_status status = napi_get_value_string_utf8(env_, value, room, size_ - used_, &written);
  // A value of another type is reported as none, not as a failure, and used_ has not moved, so the
  // room stays available.
  if (status == napi_string_expected) return std::optional<Text>();
  if (status != napi_ok) return hostFailure(env_, status, "Failed to read a string of a map");
  // The host keeps one byte for the terminating zero and does not split a character. With 1024
  // bytes of room a cut text therefore has at least 1020 bytes, so up to 1019 is known to be
  // complete and 1020 or more is read again.
  if (written + kLongestCharacter < size_ - used_) {
    // The terminating zero is not counted, so the next text overwrites it: these texts are known
    // by their length and must not be used as C strings.
    used_ += written;
    return std::optional<Text>(Text::sharing(chunk_, std::string_view(room, written)));
  }
  // used_ is left alone, so the partial copy in the chunk is simply overwritten by the next text.
  Result<InputText, CallError> read = readString(env_, value);
  if (!read) return hostFailure(env_, read.error().status, "Failed to read a string of a map");
  return std::optional<Text>(read.value().share(read.value().view()));
}

Result<RemapInput, RemapFailure> readRemapInput(napi_env env, napi_value value, const RemapMapName& name,
                                                RemapReading& reading, napi_value* file) {
  MapReader reader(env, name, reading);
  Result<napi_valuetype, RemapFailure> type = reader.typeOf(value);
  if (!type) return std::move(type).error();
  napi_value map = value;
  if (type.value() == napi_string) {
    Result<napi_value, RemapFailure> parsed = parseJson(env, value, name);
    if (!parsed) return std::move(parsed).error();
    map = parsed.value();
    // The type is taken again because a text can parse to anything: "5" is refused below as a
    // number, and a JSON string inside the text is refused as a string, not parsed a second time.
    type = reader.typeOf(map);
    if (!type) return std::move(type).error();
  }
  // A function passes because it can carry properties too. An array also passes, being an object,
  // and normally fails at the missing `sources`.
  if (type.value() != napi_object && type.value() != napi_function) {
    return reader.fail(RemapErrorKind::TypeError, std::string("is ") + typeName(type.value()) + ", not a source map");
  }
  RemapInput input;
  if (file != nullptr) {
    // The result's file is the first map's, when it is truthy.
    Result<napi_value, RemapFailure> given = reader.property(map, "file");
    if (!given) return std::move(given).error();
    Result<bool, RemapFailure> present = reader.truthy(given.value());
    if (!present) return std::move(present).error();
    // Kept as the JavaScript value it is, with no check that it is a string.
    if (present.value()) *file = given.value();
  }

  // Sources first, as remapping resolves them before it looks at the mappings.
  Result<napi_value, RemapFailure> sources = reader.property(map, "sources");
  if (!sources) return std::move(sources).error();
  Result<std::optional<std::uint32_t>, RemapFailure> sourceCount = reader.arrayLength(sources.value());
  if (!sourceCount) return std::move(sourceCount).error();
  if (!sourceCount.value()) {
    // `sections` is looked at only to choose the message; both outcomes are errors.
    Result<napi_value, RemapFailure> sections = reader.property(map, "sections");
    if (!sections) return std::move(sections).error();
    Result<napi_valuetype, RemapFailure> sectionsType = reader.typeOf(sections.value());
    if (!sectionsType) return std::move(sectionsType).error();
    if (sectionsType.value() != napi_undefined) {
      return reader.fail(RemapErrorKind::TypeError,
                         "is an index map (`sections`), which remapping does not read: it has no `sources` array");
    }
    return reader.fail(RemapErrorKind::TypeError, "`sources` is not an array");
  }
  input.sources.reserve(*sourceCount.value());
  if (std::optional<RemapFailure> failure =
          reader.texts(sources.value(), *sourceCount.value(), "sources", true,
                       [&](std::uint32_t, Text path) { input.sources.push_back(std::move(path)); })) {
    return std::move(*failure);
  }

  Result<napi_value, RemapFailure> root = reader.property(map, "sourceRoot");
  if (!root) return std::move(root).error();
  Result<napi_valuetype, RemapFailure> rootType = reader.typeOf(root.value());
  if (!rootType) return std::move(rootType).error();
  // An empty string takes this branch and gives an empty root. Other falsy values leave sourceRoot
  // at its default, and a truthy value that is no string is an error.
  if (rootType.value() == napi_string) {
    Result<std::optional<Text>, RemapFailure> text = reading.text(root.value());
    if (!text) return std::move(text).error();
    input.sourceRoot = std::move(*text.value());
  } else {
    Result<bool, RemapFailure> present = reader.truthy(root.value());
    if (!present) return std::move(present).error();
    if (present.value()) return reader.fail(RemapErrorKind::TypeError, "`sourceRoot` is not a string");
  }

  Result<napi_value, RemapFailure> mappings = reader.property(map, "mappings");
  if (!mappings) return std::move(mappings).error();
  Result<napi_valuetype, RemapFailure> mappingsType = reader.typeOf(mappings.value());
  if (!mappingsType) return std::move(mappingsType).error();
  // Text mappings are only copied here, not decoded, so errors in their encoding do not show up in
  // this function.
  if (mappingsType.value() == napi_string) {
    Result<Text, RemapFailure> text = reader.longText(mappings.value());
    if (!text) return std::move(text).error();
    input.mappings = std::move(text).value();
  } else {
    Result<std::optional<std::uint32_t>, RemapFailure> lines = reader.arrayLength(mappings.value());
    if (!lines) return std::move(lines).error();
    if (!lines.value()) {
      // A TraceMap of @jridgewell/trace-mapping keeps its mappings to itself.
      Result<napi_value, RemapFailure> resolved = reader.property(map, "resolvedSources");
      if (!resolved) return std::move(resolved).error();
      Result<std::optional<std::uint32_t>, RemapFailure> traced = reader.arrayLength(resolved.value());
      if (!traced) return std::move(traced).error();
      // Both signs are needed: `mappings` absent and `resolvedSources` an array. A plain object
      // that merely lacks mappings gets the general message below.
      if (mappingsType.value() == napi_undefined && traced.value()) {
        return reader.fail(RemapErrorKind::Error,
                           "is a TraceMap of @jridgewell/trace-mapping, which the drop-in does not read: give the "
                           "map it was made from");
      }
      return reader.fail(RemapErrorKind::Error, std::string("`mappings` is ") + typeName(mappingsType.value()) +
                                                    ", neither a string nor an array of lines");
    }
    Result<SourceMap, RemapFailure> decoded = reader.decoded(mappings.value());
    if (!decoded) return std::move(decoded).error();
    input.decoded = std::move(decoded).value();
  }

  Result<std::optional<std::pair<napi_value, std::uint32_t>>, RemapFailure> names = reader.optionalList(map, "names");
  if (!names) return std::move(names).error();
  // The names are read only as the result uses them.
  if (std::optional<RemapFailure> failure =
          reading.keepNames(names.value() ? std::optional<napi_value>(names.value()->first) : std::nullopt, name)) {
    return std::move(*failure);
  }
  // The length as it was when the map was read; the entries themselves have not been checked.
  if (names.value()) input.nameCount = names.value()->second;
  Result<std::optional<std::pair<napi_value, std::uint32_t>>, RemapFailure> contents =
      reader.optionalList(map, "sourcesContent");
  if (!contents) return std::move(contents).error();
  // The list's length is not compared with that of `sources`, so sourcesContent can end up shorter
  // or longer than the sources.
  if (const auto& list = contents.value()) {
    if (std::optional<RemapFailure> failure = reader.contents(list->first, list->second, input.sourcesContent)) {
      return std::move(*failure);
    }
  }

  // "ignoreList", else "x_google_ignoreList": the indices it holds as
  // numbers; whatever else it holds matches no source.
  for (const char* field : {"ignoreList", "x_google_ignoreList"}) {
    Result<napi_value, RemapFailure> list = reader.property(map, field);
    if (!list) return std::move(list).error();
    Result<bool, RemapFailure> present = reader.truthy(list.value());
    if (!present) return std::move(present).error();
    // Only a falsy list moves on to the second field. An empty array is truthy, so `ignoreList:
    // []` ends the search and x_google_ignoreList is not read.
    if (!present.value()) continue;
    Result<std::optional<std::uint32_t>, RemapFailure> length = reader.arrayLength(list.value());
    if (!length) return std::move(length).error();
    if (!length.value()) return reader.fail(RemapErrorKind::TypeError, std::string("`") + field + "` is not an array");
    for (std::uint32_t i = 0; i < *length.value(); ++i) {
      Result<napi_value, RemapFailure> entry = reader.element(list.value(), i);
      if (!entry) return std::move(entry).error();
      double index = -1;
      // An entry that is no number gives an error status without an exception, so it can be
      // skipped with nothing to clear.
      if (napi_get_value_double(env, entry.value(), &index) != napi_ok) continue;
      // The cast is defined only for values that fit 32 bits. NaN and -1 fail the first test,
      // 4294967296 the second and 1.5 the last; 3 is kept.
      if (index >= 0 && index < 4294967296.0 && std::floor(index) == index) {
        input.ignoreList.push_back(static_cast<std::uint32_t>(index));
      }
    }
    break;
  }
  return input;
}

}  // namespace vornik::addon
