/*
 * Turns model and read errors into a MapError and renders that as the final message. Each overload
 * fills in the detail text first, then whatever tells where the error came from: an input index or
 * a source path. mapErrorMessage puts the prefix, the kind and the detail together.
 */
#include "format/map_error.h"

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

std::string readDetail(std::string what, const ReadError& error) {
  return what + ": " + error.message + " at line " + std::to_string(error.line) + " column " +
         std::to_string(error.column);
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
