#include "model/text_table.h"

#include "model/segment.h"

namespace vornik {

std::uint32_t TextTable::intern(const Text& text) {
  auto found = index_.find(text.view());
  if (found != index_.end()) return found->second;
  const auto index = static_cast<std::uint32_t>(entries_.size());
  entries_.push_back(text);
  index_.emplace(entries_.back().view(), index);
  return index;
}

std::uint32_t TextTable::find(std::string_view text) const {
  auto found = index_.find(text);
  return found == index_.end() ? kNoIndex : found->second;
}

}  // namespace vornik
