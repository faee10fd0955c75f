#pragma once
// MapError: the error value of the program's own work (merging, encoding),
// and the one place where the errors of the layers below become one.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "format/read_error.h"
#include "model/model_error.h"

namespace vornik {

// The kinds in the order of their codes, 0 to 2, which are part of the type.
enum class MapErrorKind : std::uint8_t {
  /// A model operation or a reading step of the merge failed.
  Internal,
  /// Writing the JSON document failed. Reserved: the writer writes into
  /// memory and cannot fail, so nothing raises it.
  JsonSerialization,
  /// The mappings text produced is not valid UTF-8. Reserved: the encoder
  /// writes Base64 digits, "," and ";" only, so nothing raises it.
  Utf8Encoding,
};

// A malformed mappings text: why and where decoding stopped.
struct MappingsFault {
  ModelErrorKind reason;
  MappingsPosition position;
  // In an index map: the section whose mappings text it is.
  std::optional<std::size_t> section = {};

  friend bool operator==(const MappingsFault&, const MappingsFault&) = default;
};

struct MapError {
  MapErrorKind kind = MapErrorKind::Internal;
  std::optional<std::string> detail;  // appended to the message
  // For an error that one input text caused: its 0-based index, in the order
  // in which the texts were given.
  std::optional<std::size_t> input = {};
  // For a malformed mappings text of that input.
  std::optional<MappingsFault> mappingsFault = {};
  // For an error of a map loaded for a source, instead of `input`: the
  // source's path.
  std::optional<std::string> source = {};

  friend bool operator==(const MapError&, const MapError&) = default;
};

// A model error as a merge error: kind Internal with the model's detail, if
// any; an error of decoding input `input` also carries the index and, for a
// malformed mappings text, the fault.
MapError toMapError(const ModelError& error);
MapError toMapError(std::size_t input, const ModelError& error);
// A read error of input `input`: kind Internal with the detail
// "input map <input>: <reader message> at line <L> column <C>", then the
// error's hint in parentheses when it has one. The reader's name for the
// record, "struct VlqMap", is said as "a source map, a JSON object" (and its
// array form as "a map array of 6 elements, [mappings, ...]").
MapError toMapError(std::size_t input, const ReadError& error);
// A read error of the map loaded for source `source`: the same, with the
// detail "map of `<source>`: ..." and the source instead of the input.
MapError toMapError(const std::string& source, const ReadError& error);

// "Internal SourceMap Error", "JSON Serialization Error", "UTF8 Encoding Error".
const char* mapErrorKindText(MapErrorKind kind) noexcept;
// "[Vornik-SourceMap] " + kind text, then ", " + detail when there is one.
std::string mapErrorMessage(const MapError& error);

}  // namespace vornik
