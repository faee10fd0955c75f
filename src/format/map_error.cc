#include "format/map_error.h"

namespace vornik {

const char* mapErrorKindText(MapErrorKind kind) noexcept {
  switch (kind) {
    case MapErrorKind::Internal: return "Internal SourceMap Error";
    case MapErrorKind::JsonSerialization: return "JSON Serialization Error";
    case MapErrorKind::Utf8Encoding: return "UTF8 Encoding Error";
  }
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
