#pragma once
// MapError: the error value of the program's own work (merging, encoding).

#include <cstdint>
#include <optional>
#include <string>

namespace vornik {

// The kinds in the order of their codes, 0 to 2, which are part of the type.
enum class MapErrorKind : std::uint8_t {
  /// A model operation or a reading step of the merge failed.
  Internal,
  /// Writing the JSON document failed. Reserved: the writer writes into
  /// memory and cannot fail, so nothing raises it.
  JsonSerialization,
  /// The mappings text produced is not valid UTF-8.
  Utf8Encoding,
};

struct MapError {
  MapErrorKind kind = MapErrorKind::Internal;
  std::optional<std::string> detail;

  friend bool operator==(const MapError&, const MapError&) = default;
};

// "Internal SourceMap Error", "JSON Serialization Error", "UTF8 Encoding Error".
const char* mapErrorKindText(MapErrorKind kind) noexcept;
// "[Vornik-SourceMap] " + kind text, then ", " + detail when there is one.
std::string mapErrorMessage(const MapError& error);

}  // namespace vornik
