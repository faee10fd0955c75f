#pragma once
// The fuzz targets that take several input texts split their input at each
// "\n====\n", into at most four texts.

#include <string_view>
#include <vector>

#include "format/input_text.h"

namespace vornik::fuzzing {

inline std::vector<InputText> splitTexts(std::string_view data) {
  constexpr std::string_view kSeparator = "\n====\n";
  std::vector<InputText> texts;
  while (texts.size() < 3) {
    const std::size_t at = data.find(kSeparator);
    if (at == std::string_view::npos) break;
    texts.push_back(InputText::copyOf(data.substr(0, at)));
    data.remove_prefix(at + kSeparator.size());
  }
  texts.push_back(InputText::copyOf(data));
  return texts;
}

}  // namespace vornik::fuzzing
