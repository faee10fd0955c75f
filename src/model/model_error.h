#pragma once
// The error value of the model operations.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "base/result.h"

namespace vornik {

// What went wrong in a model operation. The numeric codes are part of the type.
enum class ModelErrorKind : std::uint8_t {
  /// A running value of a mappings text fell below 0.
  NegativeValue = 1,
  /// A running value exceeded 4294967295, a signed 64-bit addition overflowed,
  /// or a generated line lies beyond kMaxGeneratedLines.
  ValueTooLarge = 2,
  /// The mappings text ended inside a VLQ number, or right after field 2 or 3.
  VlqUnexpectedEnd = 3,
  /// A byte that is not a Base64 digit stood where a VLQ digit was required.
  VlqInvalidDigit = 4,
  /// A VLQ number had more than 13 digits.
  VlqOverflow = 5,
  /// A name index was not below the number of names it refers to.
  NameIndexOutOfRange = 7,
  /// A source index was not below the number of sources it refers to.
  SourceIndexOutOfRange = 8,
};

// Where decoding stopped in a malformed mappings text.
struct MappingsPosition {
  // 0-based byte offset into the text: the byte that could not be read (one
  // that is no Base64 digit, the fourteenth digit of a number), the text's
  // size when it ended inside a segment, or else the end of the number or
  // segment whose value was refused.
  std::size_t offset = 0;
  // 0-based generated line of the text at that offset (the ";" before it),
  // before any line offset moves it.
  std::size_t line = 0;

  friend bool operator==(const MappingsPosition&, const MappingsPosition&) = default;
};

struct ModelError {
  ModelErrorKind kind;
  std::optional<std::string> detail;              // extra text for the message, usually absent
  std::optional<MappingsPosition> position = {};  // for a fault of a mappings text

  friend bool operator==(const ModelError&, const ModelError&) = default;
};

// Success or the error of a model operation.
using ModelStatus = Result<void, ModelError>;

const char* modelErrorKindName(ModelErrorKind kind) noexcept;

}  // namespace vornik
