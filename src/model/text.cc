/*
 * Pairs a view with a shared owner that keeps its bytes alive; copyOf and adopt allocate no owner
 * for empty input.
 */
#include "model/text.h"

namespace vornik {

const char Text::kNullMark = 0;

Text Text::null() noexcept {
  Text text;
  text.bytes_ = std::string_view(&kNullMark, 0);
  return text;
}

Text Text::copyOf(std::string_view bytes) {
  if (bytes.empty()) return Text();
  return adopt(std::string(bytes));
}

Text Text::adopt(std::string&& bytes) {
  if (bytes.empty()) return Text();
  auto owned = std::make_shared<const std::string>(std::move(bytes));
  Text text;
  // Taken from the string in its final heap place: a short string may hold its bytes inside
  // itself, so a view made before the move could dangle.
  text.bytes_ = std::string_view(*owned);
  text.owner_ = std::move(owned);
  return text;
}

Text Text::sharing(std::shared_ptr<const void> owner, std::string_view bytes) noexcept {
  Text text;
  text.owner_ = std::move(owner);
  text.bytes_ = bytes;
  return text;
}

}  // namespace vornik
