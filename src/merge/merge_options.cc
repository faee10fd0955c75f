/*
 * Turns a merge warning into a short code and an English sentence, and checks the form of a debug
 * id. The sentence is chosen by the warning's kind, which also decides which of its shared fields
 * are read: `value` is a coordinate for one kind, a list entry for another and a number of
 * segments for a third. Nothing here keeps state, so the results depend on the arguments alone.
 */
#include "merge/merge_options.h"

namespace vornik {

bool isUuid(std::string_view text) noexcept {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // With the length fixed at 36, these four places take the dashes and the other 32 must be
    // hexadecimal digits: the first group fills 0 to 7, the next 9 to 12, and so on.
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
      return false;
    }
  }
  return true;
}

const char* mergeWarningCode(MergeWarningKind kind) noexcept {
  switch (kind) {
    case MergeWarningKind::WrongOrder: return "WrongOrder";
    case MergeWarningKind::SeveralSources: return "SeveralSources";
    case MergeWarningKind::LargePosition: return "LargePosition";
    case MergeWarningKind::StaleIgnoreList: return "StaleIgnoreList";
  }
  // Reached only by a value that is none of the enumerators.
  return "Unknown";
}

namespace {

// " (and N more)" for a warning about several things, told by the first.
std::string andMore(const MergeWarning& warning) {
  // The count includes the one told, so 3 gives " (and 2 more)". Returning early also keeps a
  // count of 0 from wrapping round in the unsigned subtraction below.
  if (warning.count < 2) return "";
  return " (and " + std::to_string(warning.count - 1) + " more)";
}

std::string largePositionMessage(const MergeWarning& warning) {
  const std::string at = "line " + std::to_string(warning.line) + " column " + std::to_string(warning.column);
  const std::string value = std::to_string(warning.value);
  std::string what;
  // A large generated column is already part of `at`, so `value` is added only for the original
  // positions.
  if (warning.field == SegmentField::GeneratedColumn) {
    what = "a segment at generated " + at;
  } else {
    what = "the segment at generated " + at + " the original " +
           (warning.field == SegmentField::OriginalLine ? "line " : "column ") + value;
  }
  std::string message =
      warning.input ? "input map " + std::to_string(*warning.input) + " gives " + what : "the merge gives " + what;
  return message + andMore(warning) +
         ": a column or line of 2^31 or more is written as a VLQ that other source map readers decode as another "
         "number";
}

std::string staleIgnoreListMessage(const MergeWarning& warning) {
  const std::string map =
      warning.input ? "input map " + std::to_string(*warning.input) : "the map of `" + warning.source + "`";
  return map + " lists ignoreList entry " + std::to_string(warning.value) + andMore(warning) + ", not below its " +
         std::to_string(warning.sources) + " sources: the entry is dropped";
}

}  // namespace

// Three kinds return early and whatever is left is worded as WrongOrder, so a new kind needs its
// own branch before that.
std::string mergeWarningMessage(const MergeWarning& warning) {
  if (warning.kind == MergeWarningKind::LargePosition) return largePositionMessage(warning);
  if (warning.kind == MergeWarningKind::StaleIgnoreList) return staleIgnoreListMessage(warning);
  if (warning.kind == MergeWarningKind::SeveralSources) {
    const std::string input = std::to_string(warning.input.value_or(0));
    const std::string next = std::to_string(warning.input.value_or(0) + 1);
    return "input map " + input + " lists " + std::to_string(warning.sources) +
           " sources but is not the last map given, so each of its segments is looked up in input map " + next +
           " whatever source it names, and the segments of the other sources come out wrong; to merge each "
           "source's map in its place, pass them through the `load` option (or use `vornik-sourcemap chain`, "
           "or mergeFromFile of vornik-sourcemap/files, which find them on disk)";
  }
  // A count of 5 with value 2 gives "only 2 of the 5 segments"; count 0 with value 0 gives the
  // general sentence.
  const std::string what =
      warning.count > 1 || warning.value > 0
          ? "only " + std::to_string(warning.value) + " of the " + std::to_string(warning.count) +
                " segments of input map 0 with an original position keep one in the merged map, and input map 1 "
                "fits before input map 0 rather than after it"
          : std::string("no segment of the merged map has an original position, though the inputs have some");
  return what +
         ": are the maps in the wrong order? They go last step first: the map of the final output, then the map of "
         "each step before it, the first step's map last";
}

}  // namespace vornik
