#include "format/map_error.h"

#include <string_view>

namespace vornik {

MapError toMapError(const ModelError& error) { return MapError{MapErrorKind::Internal, error.detail}; }

MapError toMapError(std::size_t input, const ModelError& error) {
  MapError mapError = toMapError(error);
  mapError.input = input;
  // Without a position the fault stays empty, and only the input index tells where the error
  // arose.
  if (error.position) mapError.mappingsFault = MappingsFault{error.kind, *error.position};
  return mapError;
}

namespace {

// The reader's expectation of the whole text, named as the person who
// passed it knows it: what it says after "expected " at the end of its
// message, and what the thrown message says instead.
constexpr std::string_view kRecordArray = "expected struct VlqMap with 6 elements";
constexpr std::string_view kRecord = "expected struct VlqMap";

bool endsWith(std::string_view text, std::string_view end) noexcept {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The reader's message for the thrown error: the record's own name put in
// the words of a source map.
std::string readerMessage(const std::string& message) {
  std::string_view text = message;
  if (endsWith(text, kRecordArray)) {
    text.remove_suffix(kRecordArray.size());
    return std::string(text) +
           "expected a map array of 6 elements, [mappings, sources, sourcesContent, names, lineOffset, columnOffset]";
  }
  if (endsWith(text, kRecord)) {
    text.remove_suffix(kRecord.size());
    return std::string(text) + "expected a source map, a JSON object";
  }
  return message;
}

std::string readDetail(std::string what, const ReadError& error) {
  std::string detail = what + ": " + readerMessage(error.message) + " at line " + std::to_string(error.line) +
                       " column " + std::to_string(error.column);
  if (!error.hint.empty()) detail += " (" + error.hint + ")";
  return detail;
}

}  // namespace

MapError toMapError(std::size_t input, const ReadError& error) {
  return MapError{MapErrorKind::Internal, readDetail("input map " + std::to_string(input), error), input};
}

MapError toMapError(const std::string& source, const ReadError& error) {
  // input is left empty here, as the map was loaded for a source and has no index.
  MapError mapError{MapErrorKind::Internal, readDetail("map of `" + source + "`", error)};
  mapError.source = source;
  return mapError;
}

const char* mapErrorKindText(MapErrorKind kind) noexcept {
  switch (kind) {
    case MapErrorKind::Internal: return "Internal SourceMap Error";
    case MapErrorKind::JsonSerialization: return "JSON Serialization Error";
    case MapErrorKind::Utf8Encoding: return "UTF8 Encoding Error";
  }
  // Reached only when kind holds a value outside the enumerators.
  return "Internal SourceMap Error";
}

std::string mapErrorMessage(const MapError& error) {
  std::string message = "[Vornik-SourceMap] ";
  message += mapErrorKindText(error.kind);
  if (error.detail) {
    message += ", ";
    message += *error.detail;
  }
  return message;
}

}  // namespace vornik
