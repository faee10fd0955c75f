// The remapping drop-in's call: the maps read, each source offered to the
// loader depth first as remapping offers it, the tree traced on the pool, and
// the result's fields built as JavaScript values.

#include "addon/remap_call.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "addon/ascii.h"
#include "addon/call.h"
#include "addon/merge_options.h"
#include "addon/remap_input.h"
#include "base/parallelism.h"
#include "format/encoded_map.h"
#include "merge/remap_maps.h"

namespace vornik::addon {
namespace {

using Failure = RemapFailure;

// Throws `error` as the class of error it names, with `code` "InvalidArg"
// and the map at fault as `input` or `source`.
void throwRemapError(napi_env env, const RemapError& error) {
  napi_value code = nullptr;
  napi_value message = nullptr;
  napi_value thrown = nullptr;
  napi_create_string_utf8(env, "InvalidArg", NAPI_AUTO_LENGTH, &code);
  napi_create_string_utf8(env, error.message.data(), error.message.size(), &message);
  switch (error.kind) {
    case RemapErrorKind::TypeError: napi_create_type_error(env, code, message, &thrown); break;
    case RemapErrorKind::SyntaxError: node_api_create_syntax_error(env, code, message, &thrown); break;
    case RemapErrorKind::RangeError: napi_create_range_error(env, code, message, &thrown); break;
    case RemapErrorKind::Error: napi_create_error(env, code, message, &thrown); break;
  }
  napi_value value = nullptr;
  if (error.input && napi_create_double(env, static_cast<double>(*error.input), &value) == napi_ok) {
    napi_set_named_property(env, thrown, "input", value);
  }
  if (error.source && napi_create_string_utf8(env, error.source->data(), error.source->size(), &value) == napi_ok) {
    napi_set_named_property(env, thrown, "source", value);
  }
  napi_throw(env, thrown);
}

// The failure as the member's error: thrown here unless already pending.
CallError failed(napi_env env, const Failure& failure) {
  if (failure.error) throwRemapError(env, *failure.error);
  return CallError{napi_pending_exception, ""};
}

Result<napi_value, Failure> makeString(napi_env env, std::string_view text) {
  napi_value string = nullptr;
  const napi_status status = isAscii(text) ? napi_create_string_latin1(env, text.data(), text.size(), &string)
                                           : napi_create_string_utf8(env, text.data(), text.size(), &string);
  if (status != napi_ok) return hostFailure(env, status, "Failed to make a string of the result");
  return string;
}

Result<napi_value, Failure> makeUint32(napi_env env, std::uint32_t number) {
  napi_value value = nullptr;
  if (napi_status status = napi_create_uint32(env, number, &value); status != napi_ok) {
    return hostFailure(env, status, "Failed to make a number of the result");
  }
  return value;
}

// The result's arrays, filled through the wrapper's `append` a run of values
// a call: Node-API sets one element a call (napi_set_element takes about as
// long as handing over a run of dozens of values at once) and leaves an
// array made with its length holey, slower for everything that reads it.
class ArrayBuilder {
 public:
  ArrayBuilder(napi_env env, napi_value append) noexcept : env_(env), append_(append) {}

  // The array of `count` values, value i made by make(i) in the scope open
  // now. A run holds at most kRun values, so that a call never takes more
  // arguments than the stack holds.
  template <class Make>
  Result<napi_value, Failure> array(std::size_t count, Make make) const {
    napi_value run[kRun + 1];
    if (napi_status status = napi_get_null(env_, &run[0]); status != napi_ok) return failure(status);
    std::size_t i = 0;
    do {
      std::size_t n = 0;
      for (; n < kRun && i < count; ++n, ++i) {
        Result<napi_value, Failure> value = make(i);
        if (!value) return value;
        run[n + 1] = value.value();
      }
      Result<napi_value, Failure> array = appended(std::span<napi_value>(run, n + 1));
      if (!array) return array;
      run[0] = array.value();
    } while (i < count);
    return run[0];
  }

  // append(run[0], ...the rest of run): run[0] with the rest pushed onto it,
  // or for null a new array of them.
  Result<napi_value, Failure> appended(std::span<napi_value> run) const {
    napi_value undefined = nullptr;
    napi_value array = nullptr;
    napi_status status = napi_get_undefined(env_, &undefined);
    if (status == napi_ok) status = napi_call_function(env_, undefined, append_, run.size(), run.data(), &array);
    if (status != napi_ok) return failure(status);
    return array;
  }

  napi_env env() const noexcept { return env_; }

  static constexpr std::size_t kRun = 1024;

 private:
  Failure failure(napi_status status) const {
    return hostFailure(env_, status, "Failed to make an array of the result");
  }

  napi_env env_;
  napi_value append_;
};

// One segment as an array of 1, 4 or 5 numbers.
Result<napi_value, Failure> segmentArray(const ArrayBuilder& arrays, const Segment& segment) {
  const std::uint32_t values[5] = {segment.generatedColumn, segment.source, segment.originalLine,
                                   segment.originalColumn, segment.name};
  const std::size_t count = !segment.hasOriginal() ? 1 : segment.hasName() ? 5 : 4;
  napi_value run[6];
  if (napi_status status = napi_get_null(arrays.env(), &run[0]); status != napi_ok) {
    return hostFailure(arrays.env(), status, "Failed to make the decoded mappings");
  }
  for (std::size_t f = 0; f < count; ++f) {
    Result<napi_value, Failure> value = makeUint32(arrays.env(), values[f]);
    if (!value) return value;
    run[f + 1] = value.value();
  }
  return arrays.appended(std::span<napi_value>(run, count + 1));
}

// The segments of one line as arrays, a run at a time in a handle scope of
// its own, from which only the line's array escapes: so a long line does not
// keep a handle for every array and number it took.
Result<napi_value, Failure> decodedLine(const ArrayBuilder& arrays, std::span<const Segment> segments) {
  const napi_env env = arrays.env();
  napi_value line = nullptr;
  if (napi_status status = napi_get_null(env, &line); status != napi_ok) {
    return hostFailure(env, status, "Failed to make the decoded mappings");
  }
  std::size_t i = 0;
  do {
    napi_escapable_handle_scope scope = nullptr;
    if (napi_status status = napi_open_escapable_handle_scope(env, &scope); status != napi_ok) {
      return hostFailure(env, status, "Failed to make the decoded mappings");
    }
    struct Closing {
      napi_env env;
      napi_escapable_handle_scope scope;
      ~Closing() { napi_close_escapable_handle_scope(env, scope); }
    } closing{env, scope};
    napi_value run[ArrayBuilder::kRun + 1];
    run[0] = line;
    std::size_t n = 0;
    for (; n < ArrayBuilder::kRun && i < segments.size(); ++n, ++i) {
      Result<napi_value, Failure> segment = segmentArray(arrays, segments[i]);
      if (!segment) return segment;
      run[n + 1] = segment.value();
    }
    Result<napi_value, Failure> appended = arrays.appended(std::span<napi_value>(run, n + 1));
    if (!appended) return appended;
    if (napi_status status = napi_escape_handle(env, scope, appended.value(), &line); status != napi_ok) {
      return hostFailure(env, status, "Failed to make the decoded mappings");
    }
  } while (i < segments.size());
  return line;
}

// The decoded form of the result's mappings: per line, its segments as arrays.
Result<napi_value, Failure> decodedMappings(const ArrayBuilder& arrays, const SourceMap& map) {
  return arrays.array(map.lines.size(), [&](std::size_t line) { return decodedLine(arrays, map.segments(line)); });
}

// The maps given, read in order, with the first one's `file`.
Result<RemapBuild, Failure> readChain(napi_env env, napi_value maps, RemapReading& reading, napi_value* file) {
  std::uint32_t length = 0;
  if (napi_status status = napi_get_array_length(env, maps, &length); status != napi_ok) {
    return hostFailure(env, status, "Failed to read the maps");
  }
  if (length == 0) return Failure{RemapError{RemapErrorKind::TypeError, "remapping needs a map: the array is empty"}};
  std::vector<RemapInput> inputs;
  inputs.reserve(length);
  for (std::uint32_t i = 0; i < length; ++i) {
    napi_value element = nullptr;
    if (napi_status status = napi_get_element(env, maps, i, &element); status != napi_ok) {
      return hostFailure(env, status, "Failed to read the maps");
    }
    Result<RemapInput, Failure> input =
        readRemapInput(env, element, RemapMapName{i, {}}, reading, i == 0 ? file : nullptr);
    if (!input) return std::move(input).error();
    inputs.push_back(std::move(input).value());
  }
  Result<RemapBuild, RemapError> build = RemapBuild::ofChain(std::move(inputs));
  if (!build) return Failure{std::move(build).error()};
  return std::move(build).value();
}

// A string field of the context: the string, or none for a value that is
// no string; a falsy one is the empty text.
Result<std::optional<std::string>, Failure> contextText(napi_env env, napi_value value) {
  Result<napi_valuetype, Failure> type = typeOfValue(env, value);
  if (!type) return std::move(type).error();
  if (type.value() == napi_string) {
    Result<InputText, CallError> text = readString(env, value);
    if (!text) return hostFailure(env, text.error().status, "Failed to read the loader's context");
    return std::optional<std::string>(std::string(text.value().view()));
  }
  Result<bool, Failure> set = truthyValue(env, value);
  if (!set) return std::move(set).error();
  if (!set.value()) return std::optional<std::string>(std::string());
  return std::optional<std::string>();
}

// The wrapper's ask(loader, importer, depth, path): the loader called as
// remapping calls it, loader(path, context) with a new context of
// { importer, depth, source: path, content, ignore }, which gives what the
// loader returned and the context's source, content and ignore as it left
// them, read in this order right after the call, as remapping reads them.
Result<napi_value, Failure> ask(napi_env env, const RemapHelpers& helpers, napi_value loader,
                                const RemapRequest& request) {
  napi_value arguments[4] = {loader};
  napi_value undefined = nullptr;
  napi_value asked = nullptr;
  napi_status status = napi_create_string_utf8(env, request.importer.data(), request.importer.size(), &arguments[1]);
  if (status == napi_ok) status = napi_create_double(env, static_cast<double>(request.depth), &arguments[2]);
  if (status != napi_ok) return hostFailure(env, status, "Failed to make the loader's context");
  Result<napi_value, Failure> path = makeString(env, request.path);
  if (!path) return path;
  arguments[3] = path.value();
  status = napi_get_undefined(env, &undefined);
  if (status == napi_ok) status = napi_call_function(env, undefined, helpers.ask, 4, arguments, &asked);
  if (status != napi_ok) return hostFailure(env, status, "Failed to call the loader");
  return asked;
}

// Offers each source to the loader, as remapping does (ask); a map it gives
// (a text or an object) is read and its sources offered in turn.
std::optional<Failure> askLoader(napi_env env, const RemapHelpers& helpers, napi_value loader, RemapBuild& build,
                                 RemapReading& reading) {
  while (std::optional<RemapRequest> request = build.next()) {
    // What the loader gives is read in a scope of its own, which closes.
    if (std::optional<Failure> failure = reading.keepBeyondScopes()) return failure;
    napi_handle_scope scope = nullptr;
    if (napi_status status = napi_open_handle_scope(env, &scope); status != napi_ok) {
      return hostFailure(env, status, "Failed to call the loader");
    }
    struct Closing {
      napi_env env;
      napi_handle_scope scope;
      ~Closing() { napi_close_handle_scope(env, scope); }
    } closing{env, scope};

    Result<napi_valuetype, Failure> loaderType = typeOfValue(env, loader);
    if (!loaderType) return std::move(loaderType).error();
    if (loaderType.value() != napi_function) {
      return Failure{RemapError{RemapErrorKind::TypeError, "loader is not a function"}};
    }
    Result<napi_value, Failure> asked = ask(env, helpers, loader, *request);
    if (!asked) return std::move(asked).error();
    napi_value given[4] = {};  // what the loader returned, then the context's source, content and ignore
    for (std::uint32_t i = 0; i < 4; ++i) {
      if (napi_status status = napi_get_element(env, asked.value(), i, &given[i]); status != napi_ok) {
        return hostFailure(env, status, "Failed to call the loader");
      }
    }
    const auto [returned, source, content, ignore] = given;
    const RemapMapName name{std::nullopt, request->path};
    Result<std::optional<std::string>, Failure> sourcePath = contextText(env, source);
    if (!sourcePath) return std::move(sourcePath).error();
    if (!sourcePath.value()) {
      return Failure{name.error(RemapErrorKind::TypeError, "the loader set `ctx.source` to a value that is no string")};
    }

    Result<bool, Failure> gaveMap = truthyValue(env, returned);
    if (!gaveMap) return std::move(gaveMap).error();
    if (gaveMap.value()) {
      Result<RemapInput, Failure> map = readRemapInput(env, returned, name, reading);
      if (!map) return std::move(map).error();
      if (Result<void, RemapError> given = build.giveMap(std::move(*sourcePath.value()), std::move(map).value());
          !given) {
        return Failure{std::move(given).error()};
      }
      continue;
    }
    OriginalAnswer answer{std::move(*sourcePath.value()), std::nullopt, std::nullopt};
    Result<napi_valuetype, Failure> contentType = typeOfValue(env, content);
    if (!contentType) return std::move(contentType).error();
    if (contentType.value() == napi_string) {
      Result<std::uint32_t, Failure> kept = reading.keep(content);
      if (!kept) return std::move(kept).error();
      answer.content = kept.value();
    } else if (contentType.value() == napi_null) {
      answer.content = kNoIndex;
    } else if (contentType.value() != napi_undefined) {
      return Failure{
          name.error(RemapErrorKind::TypeError, "the loader set `ctx.content` to a value that is no string")};
    }
    Result<napi_valuetype, Failure> ignoreType = typeOfValue(env, ignore);
    if (!ignoreType) return std::move(ignoreType).error();
    if (ignoreType.value() != napi_undefined) {
      Result<bool, Failure> ignored = truthyValue(env, ignore);
      if (!ignored) return std::move(ignored).error();
      answer.ignored = ignored.value();
    }
    build.giveOriginal(std::move(answer));
  }
  return std::nullopt;
}

// remapping's options, which the wrapper's function reads from the options
// given when it is called: after the trace, as remapping reads them.
Result<RemapResultOptions, CallError> resultOptions(napi_env env, napi_value options) {
  napi_value undefined = nullptr;
  napi_value given = nullptr;
  std::uint32_t bits = 0;
  napi_status status = napi_get_undefined(env, &undefined);
  if (status == napi_ok) status = napi_call_function(env, undefined, options, 0, nullptr, &given);
  if (status == napi_ok) status = napi_get_value_uint32(env, given, &bits);
  if (status != napi_ok) return CallError{status, "Failed to read the options"};
  return RemapResultOptions{(bits & RemapResultOptions::kDecodedMappings) != 0,
                            (bits & RemapResultOptions::kExcludeContent) != 0};
}

// The result's fields, [file, mappings, names, ignoreList, sources,
// sourcesContent?], made by the wrapper's `fields` from one run of values:
// after file and mappings, each list as its length and its values while the
// run has room for them, else as -1 and the list made with `append`.
class FieldsRun {
 public:
  explicit FieldsRun(const ArrayBuilder& arrays) : arrays_(arrays) { run_.reserve(ArrayBuilder::kRun + 8); }

  void add(napi_value value) { run_.push_back(value); }

  // The list of `count` values, value i made by make(i).
  template <class Make>
  std::optional<Failure> addList(std::size_t count, Make make) {
    const napi_env env = arrays_.env();
    napi_value length = nullptr;
    if (run_.size() + 1 + count > ArrayBuilder::kRun) {
      Result<napi_value, Failure> list = arrays_.array(count, make);
      if (!list) return std::move(list).error();
      if (napi_status status = napi_create_int32(env, -1, &length); status != napi_ok) return failure(status);
      run_.push_back(length);
      run_.push_back(list.value());
      return std::nullopt;
    }
    if (napi_status status = napi_create_uint32(env, static_cast<std::uint32_t>(count), &length); status != napi_ok) {
      return failure(status);
    }
    run_.push_back(length);
    for (std::size_t i = 0; i < count; ++i) {
      Result<napi_value, Failure> value = make(i);
      if (!value) return std::move(value).error();
      run_.push_back(value.value());
    }
    return std::nullopt;
  }

  Result<napi_value, Failure> made(napi_value fields) const {
    napi_value undefined = nullptr;
    napi_value made = nullptr;
    const napi_env env = arrays_.env();
    napi_status status = napi_get_undefined(env, &undefined);
    if (status == napi_ok) status = napi_call_function(env, undefined, fields, run_.size(), run_.data(), &made);
    if (status != napi_ok) return failure(status);
    return made;
  }

 private:
  Failure failure(napi_status status) const { return hostFailure(arrays_.env(), status, "Failed to make the result"); }

  const ArrayBuilder& arrays_;
  std::vector<napi_value> run_;
};

Result<napi_value, Failure> resultFields(napi_env env, const RemapHelpers& helpers, napi_value file,
                                         RemappedMap& remapped, const RemapBuild& build, const RemapReading& reading,
                                         const RemapResultOptions& options) {
  const ArrayBuilder arrays(env, helpers.append);
  SourceMap& map = remapped.map;
  FieldsRun run(arrays);
  run.add(file);
  if (options.decodedMappings) {
    Result<napi_value, Failure> mappings = decodedMappings(arrays, map);
    if (!mappings) return mappings;
    run.add(mappings.value());
  } else {
    const EncodedMap encoded = encodeMappings(map, Parallelism::process().encoding(map.segmentCount()));
    Result<napi_value, Failure> mappings = makeString(env, encoded.mappings.view());
    if (!mappings) return mappings;
    run.add(mappings.value());
  }
  // The names are the strings the maps gave.
  std::optional<Failure> failure = run.addList(remapped.nameFrom.size(), [&](std::size_t i) {
    const RemapBuild::MapName name = build.mapName(remapped.nameFrom[i]);
    return Result<napi_value, Failure>(reading.name(name.map, name.name));
  });
  if (!failure) {
    failure =
        run.addList(remapped.ignoreList.size(), [&](std::size_t i) { return makeUint32(env, remapped.ignoreList[i]); });
  }
  if (!failure) {
    failure = run.addList(map.sources.size(), [&](std::size_t i) { return makeString(env, map.sources[i].view()); });
  }
  if (!failure && !options.excludeContent) {
    failure = run.addList(remapped.sourcesContent.size(), [&](std::size_t i) {
      const std::uint32_t content = remapped.sourcesContent[i];
      if (content != kNoIndex) return reading.content(content);
      napi_value null = nullptr;
      napi_get_null(env, &null);
      return Result<napi_value, Failure>(null);
    });
  }
  if (failure) return std::move(*failure);
  return run.made(helpers.fields);
}

// The tree traced, once the loader has been asked about each source.
Result<RemappedMap, Failure> trace(napi_env env, const RemapCallOptions& call, RemapBuild& build,
                                   RemapReading& reading) {
  if (std::optional<Failure> failure = askLoader(env, call.helpers, call.loader, build, reading))
    return std::move(*failure);
  // A name that is no string fails the call, once the trace is over.
  std::optional<Failure> nameFailure;
  const auto nameText = [&](std::size_t map, std::uint32_t name) {
    if (nameFailure) return Text();
    Result<Text, Failure> text = reading.nameText(map, name);
    if (text) return std::move(text).value();
    nameFailure = std::move(text).error();
    return Text();
  };
  Result<RemappedMap, RemapError> remapped = build.finish(Parallelism::process(), nameText);
  if (!remapped) return Failure{std::move(remapped).error()};
  if (nameFailure) return std::move(*nameFailure);
  return std::move(remapped).value();
}

}  // namespace

Result<napi_value, CallError> remapMaps(napi_env env, napi_value maps, napi_value remapping) {
  Result<RemapCallOptions, CallError> call = readRemapCallOptions(env, remapping);
  if (!call) return std::move(call).error();
  napi_value file = nullptr;
  if (napi_status status = napi_get_undefined(env, &file); status != napi_ok) {
    return CallError{status, "Failed to read the maps"};
  }
  RemapReading reading(env, call.value().helpers.flatten);
  Result<RemapBuild, Failure> build = readChain(env, maps, reading, &file);
  if (!build) return failed(env, build.error());
  Result<RemappedMap, Failure> remapped = trace(env, call.value(), build.value(), reading);
  if (!remapped) return failed(env, remapped.error());
  Result<RemapResultOptions, CallError> options = resultOptions(env, call.value().options);
  if (!options) return std::move(options).error();
  Result<napi_value, Failure> fields =
      resultFields(env, call.value().helpers, file, remapped.value(), build.value(), reading, options.value());
  if (!fields) return failed(env, fields.error());
  return fields.value();
}

}  // namespace vornik::addon
