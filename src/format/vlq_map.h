#pragma once
// VlqMap: the input map record read from one JSON text, and its reader.
//
// A text is either an object with the keys "mappings", "sources",
// "sourcesContent", "names", "lineOffset" and "columnOffset" (other keys are
// read, checked and dropped; a field's key given twice is an error), or an
// array of exactly these six values in this order. The JSON must be strict
// RFC 8259 throughout, dropped values included.
//
// An object with "sections" and no "mappings" is an index map: each section
// an object with an "offset" ({"line", "column"}, where its generated code
// starts) and a "map", a record as above that is no index map itself, in the
// order of their offsets, none starting at or before the last segment of a
// section before it (ECMA-426: sections do not overlap). Its other keys are
// dropped.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "format/input_text.h"
#include "format/read_error.h"
#include "model/text.h"

namespace vornik {

// Texts: each string is unescaped once, by simdjson, straight from the input
// into the memory the record keeps. A string whose JSON form is 1 KiB or longer
// (the mappings, most source contents) gets a buffer of its own, which its
// Text shares. Shorter ones (paths, names) are packed into shared chunks of
// 16 KiB, which saves an allocation per text. So a Text keeps alive its own
// bytes and, if it is short, at most one chunk of the record's other short
// texts: never the mappings or another source's content. One exception: the
// mappings of an input of at most kInPlaceInputMaxBytes (base/size_limits.h) that
// hold no escape are the input's own bytes, not copied, and keep the input
// alive; the merge lets them go once they are decoded. Otherwise the input
// may be released as soon as readVlqMap returns.
struct VlqSection;

struct VlqMap {
  Text mappings;                                            // required but in an index map
  std::optional<std::vector<std::optional<Text>>> sources;  // null entries absent
  std::optional<std::vector<std::optional<Text>>> sourcesContent;
  std::optional<std::vector<Text>> names;
  std::optional<std::int64_t> lineOffset;
  std::optional<std::int64_t> columnOffset;
  // Read only when asked for (ReadOptions): the sources that a debugger
  // should step over, by index: "ignoreList", or else "x_google_ignoreList".
  std::optional<std::vector<std::uint32_t>> ignoreList;
  // Read only when asked for, each a string or null (absent): "sourceRoot",
  // "debugId" (of an index map too) and "rangeMappings".
  std::optional<Text> sourceRoot;
  std::optional<Text> debugId;
  std::optional<Text> rangeMappings;
  // An index map holds its sections, and nothing else of the above.
  bool indexMap = false;
  std::vector<VlqSection> sections;
};

struct VlqSection {
  std::uint32_t line = 0;    // where the section's generated code starts: 0-based line
  std::uint32_t column = 0;  // and 0-based column on that line
  VlqMap map;
};

struct ReadOptions {
  // Reads "ignoreList" and "x_google_ignoreList" as fields; otherwise they are
  // keys like any other, read and dropped.
  bool ignoreList = false;
  // Each reads its key as a field in the same way.
  bool sourceRoot = false;
  bool debugId = false;
  bool rangeMappings = false;

  bool any() const noexcept { return ignoreList || sourceRoot || debugId || rangeMappings; }
};

// Reads one JSON text (object or array form) into a record, stopping at the
// first error. Encoding errors (invalid UTF-8, unescaped control characters in
// strings, a string left open) are found by a scan of the whole text before
// anything else is read, so they are reported even when an error of the record
// comes earlier in the text. Runs on any thread; shares nothing between calls.
Result<VlqMap, ReadError> readVlqMap(const InputText& text, const ReadOptions& options = {});

}  // namespace vornik
