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

Result<napi_value, Failure> makeArray(napi_env env, std::size_t length) {
  napi_value array = nullptr;
  if (napi_status status = napi_create_array_with_length(env, length, &array); status != napi_ok) {
    return hostFailure(env, status, "Failed to make an array of the result");
  }
  return array;
}

std::optional<Failure> setElement(napi_env env, napi_value array, std::size_t index,
                                  Result<napi_value, Failure> value) {
  if (!value) return std::move(value).error();
  if (napi_status status = napi_set_element(env, array, static_cast<std::uint32_t>(index), value.value());
      status != napi_ok) {
    return hostFailure(env, status, "Failed to fill an array of the result");
  }
  return std::nullopt;
}

// An array with one element per item, each made by `make(item)`.
template <class Items, class Make>
Result<napi_value, Failure> arrayOf(napi_env env, const Items& items, Make make) {
  Result<napi_value, Failure> array = makeArray(env, items.size());
  if (!array) return array;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (std::optional<Failure> failure = setElement(env, array.value(), i, make(items[i]))) return std::move(*failure);
  }
  return array;
}

Result<napi_value, Failure> textArray(napi_env env, const TextTable& table) {
  return arrayOf(env, table.entries(), [env](const Text& text) { return makeString(env, text.view()); });
}

// One segment as an array of 1, 4 or 5 numbers.
Result<napi_value, Failure> segmentArray(napi_env env, const Segment& segment) {
  const std::uint32_t values[5] = {segment.generatedColumn, segment.source, segment.originalLine,
                                   segment.originalColumn, segment.name};
  const std::size_t count = !segment.hasOriginal() ? 1 : segment.hasName() ? 5 : 4;
  Result<napi_value, Failure> fields = makeArray(env, count);
  if (!fields) return fields;
  for (std::size_t f = 0; f < count; ++f) {
    if (std::optional<Failure> failure = setElement(env, fields.value(), f, makeUint32(env, values[f]))) {
      return std::move(*failure);
    }
  }
  return fields;
}

// The decoded form of the result's mappings: per line, its segments as
// arrays. The segments are made a run at a time in a handle scope of their
// own, which the line's array then holds, so that a long line does not keep
// a handle for every array and number it took.
Result<napi_value, Failure> decodedMappings(napi_env env, const SourceMap& map) {
  constexpr std::size_t kSegmentsAScope = 1024;
  return arrayOf(env, map.lines, [&](const GeneratedLine& line) -> Result<napi_value, Failure> {
    const std::span<const Segment> segments = map.segments(line);
    Result<napi_value, Failure> array = makeArray(env, segments.size());
    if (!array) return array;
    for (std::size_t first = 0; first < segments.size(); first += kSegmentsAScope) {
      napi_handle_scope scope = nullptr;
      if (napi_status status = napi_open_handle_scope(env, &scope); status != napi_ok) {
        return hostFailure(env, status, "Failed to make the decoded mappings");
      }
      std::optional<Failure> failure;
      for (std::size_t i = first; i < std::min(segments.size(), first + kSegmentsAScope) && !failure; ++i) {
        failure = setElement(env, array.value(), i, segmentArray(env, segments[i]));
      }
      napi_close_handle_scope(env, scope);
      if (failure) return std::move(*failure);
    }
    return array;
  });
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

// The loader's context for a source: { importer, depth, source, content,
// ignore }, in this order, the last two undefined.
Result<napi_value, Failure> makeContext(napi_env env, const RemapRequest& request, napi_value source) {
  napi_value context = nullptr;
  napi_value importer = nullptr;
  napi_value depth = nullptr;
  napi_value undefined = nullptr;
  napi_status status = napi_create_object(env, &context);
  if (status == napi_ok)
    status = napi_create_string_utf8(env, request.importer.data(), request.importer.size(), &importer);
  if (status == napi_ok) status = napi_create_double(env, static_cast<double>(request.depth), &depth);
  if (status == napi_ok) status = napi_get_undefined(env, &undefined);
  if (status == napi_ok) status = napi_set_named_property(env, context, "importer", importer);
  if (status == napi_ok) status = napi_set_named_property(env, context, "depth", depth);
  if (status == napi_ok) status = napi_set_named_property(env, context, "source", source);
  if (status == napi_ok) status = napi_set_named_property(env, context, "content", undefined);
  if (status == napi_ok) status = napi_set_named_property(env, context, "ignore", undefined);
  if (status != napi_ok) return hostFailure(env, status, "Failed to make the loader's context");
  return context;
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

// Offers each source to the loader, as remapping does: loader(path, context),
// then the context's source, content and ignore as it left them; a map it
// gives (a text or an object) is read and its sources offered in turn.
std::optional<Failure> askLoader(napi_env env, napi_value loader, RemapBuild& build, RemapReading& reading) {
  while (std::optional<RemapRequest> request = build.next()) {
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
    Result<napi_value, Failure> path = makeString(env, request->path);
    if (!path) return std::move(path).error();
    Result<napi_value, Failure> context = makeContext(env, *request, path.value());
    if (!context) return std::move(context).error();
    napi_value undefined = nullptr;
    napi_value arguments[2] = {path.value(), context.value()};
    napi_value returned = nullptr;
    napi_status status = napi_get_undefined(env, &undefined);
    if (status == napi_ok) status = napi_call_function(env, undefined, loader, 2, arguments, &returned);
    if (status != napi_ok) return hostFailure(env, status, "Failed to call the loader");

    Result<napi_value, Failure> source = propertyOf(env, context.value(), "source");
    if (!source) return std::move(source).error();
    Result<napi_value, Failure> content = propertyOf(env, context.value(), "content");
    if (!content) return std::move(content).error();
    Result<napi_value, Failure> ignore = propertyOf(env, context.value(), "ignore");
    if (!ignore) return std::move(ignore).error();
    const RemapMapName name{std::nullopt, request->path};
    Result<std::optional<std::string>, Failure> sourcePath = contextText(env, source.value());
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
    Result<napi_valuetype, Failure> contentType = typeOfValue(env, content.value());
    if (!contentType) return std::move(contentType).error();
    if (contentType.value() == napi_string) {
      Result<std::uint32_t, Failure> kept = reading.keep(content.value());
      if (!kept) return std::move(kept).error();
      answer.content = kept.value();
    } else if (contentType.value() == napi_null) {
      answer.content = kNoIndex;
    } else if (contentType.value() != napi_undefined) {
      return Failure{
          name.error(RemapErrorKind::TypeError, "the loader set `ctx.content` to a value that is no string")};
    }
    Result<napi_valuetype, Failure> ignoreType = typeOfValue(env, ignore.value());
    if (!ignoreType) return std::move(ignoreType).error();
    if (ignoreType.value() != napi_undefined) {
      Result<bool, Failure> ignored = truthyValue(env, ignore.value());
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

// [file, mappings, names, ignoreList, sources, sourcesContent?].
Result<napi_value, Failure> resultFields(napi_env env, napi_value file, RemappedMap& remapped, const RemapBuild& build,
                                         const RemapReading& reading, const RemapResultOptions& options) {
  const bool excludeContent = options.excludeContent;
  const Parallelism& parallelism = Parallelism::process();
  Result<napi_value, Failure> fields = makeArray(env, excludeContent ? 5 : 6);
  if (!fields) return fields;
  SourceMap& map = remapped.map;
  Result<napi_value, Failure> mappings =
      options.decodedMappings ? decodedMappings(env, map) : [&]() -> Result<napi_value, Failure> {
    const EncodedMap encoded = encodeMappings(map, parallelism.encoding(map.segmentCount()));
    return makeString(env, encoded.mappings.view());
  }();
  std::optional<Failure> failure = setElement(env, fields.value(), 0, file);
  if (!failure) failure = setElement(env, fields.value(), 1, std::move(mappings));
  // The names are the strings the maps gave.
  if (!failure) {
    failure = setElement(env, fields.value(), 2, arrayOf(env, remapped.nameFrom, [&](std::uint32_t from) {
                           const RemapBuild::MapName name = build.mapName(from);
                           return Result<napi_value, Failure>(reading.name(name.map, name.name));
                         }));
  }
  if (!failure) {
    failure =
        setElement(env, fields.value(), 3,
                   arrayOf(env, remapped.ignoreList, [env](std::uint32_t index) { return makeUint32(env, index); }));
  }
  if (!failure) failure = setElement(env, fields.value(), 4, textArray(env, map.sources));
  if (!failure && !excludeContent) {
    failure = setElement(env, fields.value(), 5, arrayOf(env, remapped.sourcesContent, [&](std::uint32_t content) {
                           if (content != kNoIndex) return reading.content(content);
                           napi_value null = nullptr;
                           napi_get_null(env, &null);
                           return Result<napi_value, Failure>(null);
                         }));
  }
  if (failure) return std::move(*failure);
  return fields;
}

// The tree traced, once the loader has been asked about each source.
Result<RemappedMap, Failure> trace(napi_env env, const RemapCallOptions& call, RemapBuild& build,
                                   RemapReading& reading) {
  if (std::optional<Failure> failure = askLoader(env, call.loader, build, reading)) return std::move(*failure);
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
  Result<RemapReading, Failure> reading = RemapReading::open(env, call.value().flatten);
  if (!reading) return failed(env, reading.error());
  Result<RemapBuild, Failure> build = readChain(env, maps, reading.value(), &file);
  if (!build) return failed(env, build.error());
  Result<RemappedMap, Failure> remapped = trace(env, call.value(), build.value(), reading.value());
  if (!remapped) return failed(env, remapped.error());
  Result<RemapResultOptions, CallError> options = resultOptions(env, call.value().options);
  if (!options) return std::move(options).error();
  Result<napi_value, Failure> fields =
      resultFields(env, file, remapped.value(), build.value(), reading.value(), options.value());
  if (!fields) return failed(env, fields.error());
  return fields.value();
}

}  // namespace vornik::addon
