/*
 * Turns an error kind into its enumerator's spelling, as a string literal that the caller must not
 * free.
 */
#include "model/model_error.h"

namespace vornik {

const char* modelErrorKindName(ModelErrorKind kind) noexcept {
  switch (kind) {
    case ModelErrorKind::NegativeValue: return "NegativeValue";
    case ModelErrorKind::ValueTooLarge: return "ValueTooLarge";
    case ModelErrorKind::VlqUnexpectedEnd: return "VlqUnexpectedEnd";
    case ModelErrorKind::VlqInvalidDigit: return "VlqInvalidDigit";
    case ModelErrorKind::VlqOverflow: return "VlqOverflow";
    case ModelErrorKind::NameIndexOutOfRange: return "NameIndexOutOfRange";
    case ModelErrorKind::SourceIndexOutOfRange: return "SourceIndexOutOfRange";
  }
  // Reached only by a value that is no enumerator, such as 6.
  return "Unknown";
}

}  // namespace vornik
