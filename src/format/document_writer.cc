#include "format/document_writer.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/size_limits.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vornik {
namespace {

// How one byte is written inside a JSON string: `length` 0 means as it is;
// otherwise the `length` bytes of `escape` (padded so that it can be stored as
// one 8-byte word).
struct ByteEscape {
  char escape[8] = {};
  std::uint8_t length = 0;
};

constexpr std::array<ByteEscape, 256> makeEscapeTable() {
  std::array<ByteEscape, 256> table{};
  constexpr char kHex[] = "0123456789abcdef";
  for (int byte = 0; byte < 0x20; ++byte) {
    table[byte] = ByteEscape{{'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]}, 6};
  }
  table['\b'] = ByteEscape{{'\\', 'b'}, 2};
  table['\t'] = ByteEscape{{'\\', 't'}, 2};
  table['\n'] = ByteEscape{{'\\', 'n'}, 2};
  table['\f'] = ByteEscape{{'\\', 'f'}, 2};
  table['\r'] = ByteEscape{{'\\', 'r'}, 2};
  table['"'] = ByteEscape{{'\\', '"'}, 2};
  table['\\'] = ByteEscape{{'\\', '\\'}, 2};
  return table;
}
constexpr std::array<ByteEscape, 256> kEscapes = makeEscapeTable();

// The bytes each byte adds when written inside a JSON string (its escape's
// length less one), for texts too short for the block scanner.
constexpr std::array<std::uint8_t, 256> makeGrowthTable() {
  std::array<std::uint8_t, 256> table{};
  for (std::size_t byte = 0; byte < 256; ++byte) {
    table[byte] = kEscapes[byte].length == 0 ? 0 : static_cast<std::uint8_t>(kEscapes[byte].length - 1);
  }
  return table;
}
constexpr std::array<std::uint8_t, 256> kGrowth = makeGrowthTable();

#if defined(__SSE2__)
// Bit i set when byte i of the 16 at `p` needs an escape.
inline unsigned escapeMask(const char* p) noexcept {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // An unsigned byte is at most 0x1F exactly when min(byte, 0x1F) equals it.
  const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x1F)), bytes);
  const __m128i quote = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'));
  const __m128i backslash = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(control, _mm_or_si128(quote, backslash))));
}

inline void store16(char* out, const char* in) noexcept {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_loadu_si128(reinterpret_cast<const __m128i*>(in)));
}
#endif

// Every store of the string writer is a whole 16-byte block or 8-byte escape
// word, so it may write up to this many bytes past the bytes it means.
constexpr std::size_t kWriteSlack = 16;
// Most bytes one 16-byte input block can become: all escaped as \u00XX.
constexpr std::size_t kMaxBlockOutput = 16 * 6;

// Writes one escape word and returns how far the output moved.
inline std::size_t storeEscape(char* out, const ByteEscape& escape) noexcept {
  std::memcpy(out, escape.escape, 8);
  return escape.length;
}

// Collects the document in a small buffer that stays in cache and copies it
// to the destination in large pieces. The stores past the meant bytes land in
// the buffer's slack, never in the destination, so several outputs can write
// neighbouring parts of one destination at once. The destination is either a
// place with room for everything written (a part of a measured document) or a
// buffer of the output's own that grows as the bytes come (take()).
class DocumentOutput {
 public:
  explicit DocumentOutput(char* destination) noexcept : destination_(destination) {}
  DocumentOutput() noexcept = default;
  DocumentOutput(const DocumentOutput&) = delete;
  DocumentOutput& operator=(const DocumentOutput&) = delete;
  ~DocumentOutput() { std::free(grown_); }

  // The write position, with room for `bytes` more bytes and the slack.
  char* room(std::size_t bytes) {
    if (static_cast<std::size_t>(end() - at_) < bytes + kWriteSlack) flush();
    return at_;
  }
  // Moves the write position to `to`, after writing through room().
  void advance(char* to) noexcept { at_ = to; }

  void put(char c) {
    *room(1) = c;
    ++at_;
  }
  void put(std::string_view bytes) {
    if (bytes.size() > kDocumentBufferBytes / 2) {
      flush();
      emit(bytes.data(), bytes.size());
      return;
    }
    std::memcpy(room(bytes.size()), bytes.data(), bytes.size());
    at_ += bytes.size();
  }
  // Copies what is collected to the destination; returns the end written
  // (of a fixed destination).
  char* flush() {
    emit(buffer_, static_cast<std::size_t>(at_ - buffer_));
    at_ = buffer_;
    return destination_;
  }
  // The bytes written into an output without a fixed destination, in a
  // buffer of their size: a document that fits the collecting buffer is
  // copied once, into a buffer allocated for exactly its bytes.
  OutputBuffer<char> take() {
    OutputBuffer<char> out;
    if (grown_ == nullptr) {
      out = OutputBuffer<char>::make(static_cast<std::size_t>(at_ - buffer_));
      std::memcpy(out.data.get(), buffer_, out.size);
      at_ = buffer_;
      return out;
    }
    flush();
    char* bytes = grown_;
    if (grownSize_ < grownCapacity_) {
      if (void* fitted = std::realloc(grown_, grownSize_ == 0 ? 1 : grownSize_)) bytes = static_cast<char*>(fitted);
    }
    out.data.reset(bytes);
    out.size = grownSize_;
    grown_ = nullptr;
    grownSize_ = grownCapacity_ = 0;
    return out;
  }

 private:
  char* end() noexcept { return buffer_ + kDocumentBufferBytes; }

  // Appends `n` bytes at `p` to the destination.
  void emit(const char* p, std::size_t n) {
    if (destination_ != nullptr) {
      std::memcpy(destination_, p, n);
      destination_ += n;
      return;
    }
    if (n == 0) return;
    if (grownCapacity_ - grownSize_ < n) {
      const std::size_t wanted = std::max(grownSize_ + n, 2 * grownCapacity_ + kDocumentBufferBytes);
      void* larger = std::realloc(grown_, wanted);
      if (larger == nullptr) throw std::bad_alloc();
      grown_ = static_cast<char*>(larger);
      grownCapacity_ = wanted;
    }
    std::memcpy(grown_ + grownSize_, p, n);
    grownSize_ += n;
  }

  char* destination_ = nullptr;  // null: the output's own buffer
  char* grown_ = nullptr;        // the output's own buffer (malloc'd), once flushed into
  std::size_t grownSize_ = 0;
  std::size_t grownCapacity_ = 0;
  alignas(16) char buffer_[kDocumentBufferBytes];
  char* at_ = buffer_;
};

#if defined(__SSE2__)
// Bytes the escapes marked in `mask` add to the 16-byte block at `p`.
inline std::size_t blockGrowth(const char* p, unsigned mask) noexcept {
  std::size_t growth = 0;
  for (; mask != 0; mask &= mask - 1) {
    growth += kEscapes[static_cast<unsigned char>(p[__builtin_ctz(mask)])].length - 1u;
  }
  return growth;
}

// Writes the first `valid` bytes of the block at `p`, whose escapes `mask`
// marks, and returns the end of what it meant to write. Reads up to p + 32:
// the plain bytes after each escape move as one 16-byte store from inside
// the block.
inline char* writeBlock(char* out, const char* p, unsigned mask, std::size_t valid) noexcept {
  std::size_t done = 0;  // bytes of the block already written
  for (; mask != 0; mask &= mask - 1) {
    const std::size_t at = static_cast<std::size_t>(__builtin_ctz(mask));
    store16(out, p + done);
    out += at - done;
    out += storeEscape(out, kEscapes[static_cast<unsigned char>(p[at])]);
    done = at + 1;
  }
  store16(out, p + done);
  return out + (valid - done);
}

// The last bytes of a text (fewer than 32), padded with a plain byte, so that
// short texts such as names go through the block code too.
struct PaddedTail {
  PaddedTail(const char* p, std::size_t n) noexcept : size(n) {
    std::memset(bytes, 'a', sizeof bytes);
    std::memcpy(bytes, p, n);
  }
  // Escapes among the `valid` real bytes of the block at `offset`.
  unsigned maskAt(std::size_t offset, std::size_t valid) const noexcept {
    return escapeMask(bytes + offset) & ((1u << valid) - 1u);
  }

  alignas(16) char bytes[64];
  std::size_t size;
};
#endif

// Length of `text` written as a JSON string, quotes included.
std::size_t jsonStringLength(std::string_view text) noexcept {
  std::size_t length = text.size() + 2;
  const char* p = text.data();
  const char* end = p + text.size();
  if (text.size() < kShortText) {
    for (; p != end; ++p) length += kGrowth[static_cast<unsigned char>(*p)];
    return length;
  }
#if defined(__SSE2__)
  // Counts, 16 bytes at a time and without a branch, the bytes that need an
  // escape (each adds at least 1) and those among them written as \u00XX
  // (4 more): the control bytes other than \b \t \n \f \r. The byte
  // counters are summed before they can overflow, every 255 blocks.
  const __m128i zero = _mm_setzero_si128();
  const __m128i controlTop = _mm_set1_epi8(0x1F);
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i shortFirst = _mm_set1_epi8('\b');  // \b \t \n, \v (no short form), \f \r
  const __m128i shortSpan = _mm_set1_epi8('\r' - '\b');
  const __m128i verticalTab = _mm_set1_epi8('\v');
  while (end - p >= 16) {
    const std::ptrdiff_t blocks = std::min<std::ptrdiff_t>((end - p) / 16, 255);
    const char* const stop = p + blocks * 16;
    __m128i escapes = zero, longEscapes = zero;
    for (; p != stop; p += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(bytes, controlTop), bytes);
      const __m128i escaped =
          _mm_or_si128(control, _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)));
      const __m128i fromFirst = _mm_sub_epi8(bytes, shortFirst);
      const __m128i shortForm = _mm_andnot_si128(_mm_cmpeq_epi8(bytes, verticalTab),
                                                 _mm_cmpeq_epi8(_mm_min_epu8(fromFirst, shortSpan), fromFirst));
      // A true lane is -1: subtracting it counts one.
      escapes = _mm_sub_epi8(escapes, escaped);
      longEscapes = _mm_sub_epi8(longEscapes, _mm_andnot_si128(shortForm, control));
    }
    const __m128i sums = _mm_add_epi64(_mm_sad_epu8(escapes, zero), _mm_slli_epi64(_mm_sad_epu8(longEscapes, zero), 2));
    length += static_cast<std::size_t>(_mm_cvtsi128_si64(sums)) +
              static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  }
  if (p != end) {
    const PaddedTail tail(p, static_cast<std::size_t>(end - p));
    length += blockGrowth(tail.bytes, tail.maskAt(0, tail.size));
  }
#else
  for (; p != end; ++p) {
    const std::uint8_t escaped = kEscapes[static_cast<unsigned char>(*p)].length;
    if (escaped != 0) length += escaped - 1u;
  }
#endif
  return length;
}

// Writes the bytes of `text` escaped as inside a JSON string, without the
// quotes. Runs of plain bytes move as whole 16-byte blocks; source contents of
// megabytes pass through here, so this is the writer's hot loop.
void writeEscaped(DocumentOutput& output, std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
#if defined(__SSE2__)
  // writeBlock reads 32 bytes ahead, so the loop stops 32 bytes before the end.
  for (; end - p >= 32; p += 16) output.advance(writeBlock(output.room(kMaxBlockOutput), p, escapeMask(p), 16));
  if (p != end) {
    const PaddedTail tail(p, static_cast<std::size_t>(end - p));
    for (std::size_t offset = 0; offset < tail.size; offset += 16) {
      const std::size_t valid = std::min<std::size_t>(16, tail.size - offset);
      output.advance(writeBlock(output.room(kMaxBlockOutput), tail.bytes + offset, tail.maskAt(offset, valid), valid));
    }
  }
#else
  for (; p != end; ++p) {
    char* out = output.room(8);
    const ByteEscape& escape = kEscapes[static_cast<unsigned char>(*p)];
    if (escape.length == 0) {
      *out = *p;
      output.advance(out + 1);
    } else {
      output.advance(out + storeEscape(out, escape));
    }
  }
#endif
}

// Writes `text` as a JSON string.
void writeJsonString(DocumentOutput& output, std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  if (text.size() < kShortText) {
    // Room for every byte as \u00XX; an escape word may store 8 bytes.
    char* out = output.room(6 * kShortText + 2);
    *out++ = '"';
    for (; p != end; ++p) {
      const ByteEscape& escape = kEscapes[static_cast<unsigned char>(*p)];
      if (escape.length == 0) {
        *out++ = *p;
      } else {
        out += storeEscape(out, escape);
      }
    }
    *out++ = '"';
    output.advance(out);
    return;
  }
  output.put('"');
  writeEscaped(output, text);
  output.put('"');
}

constexpr std::string_view kNull = "null";

// A text, or null where `nulls` allows it and the text is a null one (or
// missing).
bool writtenAsNull(const Text* text, bool nulls) noexcept { return nulls && (text == nullptr || text->isNull()); }

std::size_t entryLength(const Text* text, bool nulls) noexcept {
  return writtenAsNull(text, nulls) ? kNull.size() : jsonStringLength(text->view());
}

void writeEntry(DocumentOutput& output, const Text* text, bool nulls) {
  if (writtenAsNull(text, nulls)) {
    output.put(kNull);
  } else {
    writeJsonString(output, text->view());
  }
}

// Length of a JSON array of texts: brackets, commas between elements, the
// elements.
std::size_t arrayLength(std::span<const Text> entries, bool nulls = false) noexcept {
  std::size_t length = 2 + (entries.empty() ? 0 : entries.size() - 1);
  for (const Text& entry : entries) length += entryLength(&entry, nulls);
  return length;
}

void writeArray(DocumentOutput& output, std::span<const Text> entries, bool nulls = false) {
  output.put('[');
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i != 0) output.put(',');
    writeEntry(output, &entries[i], nulls);
  }
  output.put(']');
}

// The entries of sourcesContent: as many as the map holds, or with nulls
// one per source; the content of entry i, or null where there is none.
std::size_t contentCount(const EncodedMap& encoded) noexcept {
  return encoded.nullContents ? std::max(encoded.sources.size(), encoded.sourcesContent.size())
                              : encoded.sourcesContent.size();
}
const Text* contentAt(const EncodedMap& encoded, std::size_t i) noexcept {
  return i < encoded.sourcesContent.size() ? &encoded.sourcesContent[i] : nullptr;
}

// `{"key":` for the first key, `,"key":` for the others; no key needs an escape.
void writeKey(DocumentOutput& output, char opening, std::string_view key) {
  output.put(opening);
  output.put('"');
  output.put(key);
  output.put("\":");
}
constexpr std::size_t keyLength(std::string_view key) noexcept { return key.size() + 4; }

// The version of the document, as written.
constexpr std::string_view kVersion = "3";
// The end of the document, after the sourcesContent entries: `file`, null
// when the map has none, and `ignoreList` when it lists any source.
std::size_t decimalLength(std::uint32_t value) noexcept {
  std::size_t length = 1;
  for (; value >= 10; value /= 10) ++length;
  return length;
}

std::size_t suffixLength(const EncodedMap& encoded) noexcept {
  std::size_t length = 1 + keyLength("file") + (encoded.file ? jsonStringLength(encoded.file->view()) : 4) + 1;
  if (encoded.debugId) length += keyLength("debugId") + jsonStringLength(encoded.debugId->view());
  if (!encoded.ignoreList.empty()) {
    length += keyLength("ignoreList") + 2 + encoded.ignoreList.size() - 1;
    for (std::uint32_t index : encoded.ignoreList) length += decimalLength(index);
  }
  return length;
}

void writeSuffix(DocumentOutput& output, const EncodedMap& encoded) {
  output.put(']');
  writeKey(output, ',', "file");
  if (encoded.file) {
    writeJsonString(output, encoded.file->view());
  } else {
    output.put(kNull);
  }
  if (encoded.debugId) {
    writeKey(output, ',', "debugId");
    writeJsonString(output, encoded.debugId->view());
  }
  if (!encoded.ignoreList.empty()) {
    writeKey(output, ',', "ignoreList");
    output.put('[');
    for (std::size_t i = 0; i < encoded.ignoreList.size(); ++i) {
      if (i != 0) output.put(',');
      output.put(std::to_string(encoded.ignoreList[i]));
    }
    output.put(']');
  }
  output.put('}');
}

// The document in three parts: the prefix up to and including the opening
// bracket of sourcesContent, the entries of sourcesContent with the commas
// between them, and the suffix from the closing bracket on.
std::size_t prefixLength(const EncodedMap& encoded) noexcept {
  std::size_t length = keyLength("version") + kVersion.size();
  length += keyLength("mappings") + jsonStringLength(encoded.mappings.view());
  if (encoded.rangeMappings) length += keyLength("rangeMappings") + jsonStringLength(encoded.rangeMappings->view());
  length += keyLength("names") + arrayLength(encoded.names);
  length += keyLength("sources") + arrayLength(encoded.sources, encoded.nullContents);
  return length + keyLength("sourcesContent") + 1;
}

void writePrefix(DocumentOutput& output, const EncodedMap& encoded) {
  writeKey(output, '{', "version");
  output.put(kVersion);
  writeKey(output, ',', "mappings");
  writeJsonString(output, encoded.mappings.view());
  if (encoded.rangeMappings) {
    writeKey(output, ',', "rangeMappings");
    writeJsonString(output, encoded.rangeMappings->view());
  }
  writeKey(output, ',', "names");
  writeArray(output, encoded.names);
  writeKey(output, ',', "sources");
  writeArray(output, encoded.sources, encoded.nullContents);
  writeKey(output, ',', "sourcesContent");
  output.put('[');
}

// A part of a document written in parts: the prefix, a piece of one source
// content (with the comma before it and its opening quote when it is the
// first piece, its closing quote when it is the last), a content written as
// null (with the comma before it), or the suffix. A
// content is cut into pieces of kContentPieceBytes at any byte, since every
// byte is escaped on its own, so that one large content is shared out too.
struct DocumentPart {
  enum class Kind : std::uint8_t { Prefix, Content, Null, Suffix };
  Kind kind = Kind::Prefix;
  std::size_t entry = 0;  // the content's index
  std::size_t begin = 0;  // the content's bytes in this part
  std::size_t end = 0;
  bool first = false;
  bool last = false;
};

constexpr std::size_t kContentPieceBytes = 256 * 1024;

std::vector<DocumentPart> documentParts(const EncodedMap& encoded) {
  std::vector<DocumentPart> parts;
  parts.push_back(DocumentPart{});
  for (std::size_t i = 0; i < contentCount(encoded); ++i) {
    const Text* content = contentAt(encoded, i);
    if (writtenAsNull(content, encoded.nullContents)) {
      parts.push_back(DocumentPart{DocumentPart::Kind::Null, i});
      continue;
    }
    const std::size_t size = content->size();
    const std::size_t pieces = std::max<std::size_t>(1, (size + kContentPieceBytes - 1) / kContentPieceBytes);
    for (std::size_t k = 0; k < pieces; ++k) {
      parts.push_back(DocumentPart{DocumentPart::Kind::Content, i, size / pieces * k,
                                   k + 1 == pieces ? size : size / pieces * (k + 1), k == 0, k + 1 == pieces});
    }
  }
  parts.push_back(DocumentPart{DocumentPart::Kind::Suffix});
  return parts;
}

std::string_view partBytes(const EncodedMap& encoded, const DocumentPart& part) noexcept {
  return encoded.sourcesContent[part.entry].view().substr(part.begin, part.end - part.begin);
}

std::size_t partLength(const EncodedMap& encoded, const DocumentPart& part) noexcept {
  switch (part.kind) {
    case DocumentPart::Kind::Prefix: return prefixLength(encoded);
    case DocumentPart::Kind::Suffix: return suffixLength(encoded);
    case DocumentPart::Kind::Null: return kNull.size() + (part.entry != 0 ? 1 : 0);
    case DocumentPart::Kind::Content: break;
  }
  // jsonStringLength counts the two quotes, which the first and the last
  // piece write.
  return jsonStringLength(partBytes(encoded, part)) - 2 + (part.first && part.entry != 0 ? 1 : 0) +
         (part.first ? 1 : 0) + (part.last ? 1 : 0);
}

void writePart(DocumentOutput& output, const EncodedMap& encoded, const DocumentPart& part) {
  switch (part.kind) {
    case DocumentPart::Kind::Prefix: writePrefix(output, encoded); return;
    case DocumentPart::Kind::Suffix: writeSuffix(output, encoded); return;
    case DocumentPart::Kind::Null:
      if (part.entry != 0) output.put(',');
      output.put(kNull);
      return;
    case DocumentPart::Kind::Content: break;
  }
  if (part.first) {
    if (part.entry != 0) output.put(',');
    output.put('"');
  }
  writeEscaped(output, partBytes(encoded, part));
  if (part.last) output.put('"');
}

}  // namespace

OutputBuffer<char> writeJsonDocument(const EncodedMap& encoded) {
  DocumentOutput output;
  writePrefix(output, encoded);
  for (std::size_t i = 0; i < contentCount(encoded); ++i) {
    if (i != 0) output.put(',');
    writeEntry(output, contentAt(encoded, i), encoded.nullContents);
  }
  writeSuffix(output, encoded);
  return output.take();
}

OutputBuffer<char> writeJsonDocument(const EncodedMap& encoded, const ForEachPiece& forEach) {
  const std::vector<DocumentPart> parts = documentParts(encoded);
  // Where each part starts: part k begins at starts[k] and ends where part
  // k + 1 does.
  std::vector<std::size_t> starts(parts.size() + 1, 0);
  forEach(parts.size(), [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) starts[k + 1] = partLength(encoded, parts[k]);
  });
  for (std::size_t k = 0; k < parts.size(); ++k) starts[k + 1] += starts[k];
  const std::size_t total = starts.back();

  OutputBuffer<char> out = OutputBuffer<char>::make(total);
  char* const base = out.data.get();
  // Each run of parts goes into its own place, on whichever thread takes it;
  // the parts of a run lie one after another, so one output writes them all.
  forEach(parts.size(), [&](std::size_t begin, std::size_t end) {
    DocumentOutput output(base + starts[begin]);
    for (std::size_t k = begin; k < end; ++k) writePart(output, encoded, parts[k]);
    [[maybe_unused]] const char* written = output.flush();
    assert(written == base + starts[end]);
  });
  return out;
}

}  // namespace vornik
