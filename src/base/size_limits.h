#pragma once
// The sizes that bound what is accepted and that the code is tuned by, in one
// place, each with its reason. When work goes to the pool, and in how many
// pieces, is ParallelPolicy's to say (parallelism.h).

#include <cstddef>
#include <cstdint>

namespace vornik {

// ---- What is accepted ----

// Decoding refuses a segment whose generated line (the full running value) is
// this or more, with ValueTooLarge: a huge line offset would otherwise make it
// append billions of empty lines.
inline constexpr std::int64_t kMaxGeneratedLines = 16777216;  // 2^24
// A map holds fewer segments than this: lines address their runs of the store
// with 32-bit indices. No real text comes near it.
inline constexpr std::size_t kMaxSegments = 0xFFFFFFF0u;
// JSON containers nest at most this deep, the top-level value counting as
// depth 1, so that walking a dropped value needs a bounded stack.
inline constexpr int kMaxJsonDepth = 1024;

// ---- Reading input texts ----

// Strings whose JSON form (quotes included) is at least this long are
// unescaped into a buffer of their own that the Text shares; shorter ones are
// unescaped into shared chunks (TextChunks), which saves an allocation each.
inline constexpr std::size_t kSharedTextMinBytes = 1024;
// The chunks that short texts are packed into: a short text keeps at most one
// of them alive.
inline constexpr std::size_t kTextChunkBytes = 16 * 1024;
// In an input text of at most this many bytes, a string read in place that
// holds no escape is not copied: its Text shares the input's buffer, which
// then stays alive as long as the Text. A larger input is let go once read,
// however long its strings are kept.
inline constexpr std::size_t kInPlaceInputMaxBytes = 64 * 1024;
// Texts up to this size are parsed by a parser that each thread keeps, so
// that a small text costs no parser allocation.
inline constexpr std::size_t kReusedParserBytes = 1 << 20;

// ---- Memory ----

// Blocks of at least this size (the segment stores of large maps, the copies
// of large input texts, their long strings, documents and the units of large
// strings) are kept for reuse when freed (reused_blocks.h), so that the next
// one finds its pages mapped: the first write to a fresh page costs a page
// fault (docs/benchmarks.md). Smaller blocks are malloc's to keep.
inline constexpr std::size_t kReusedBlockMinBytes = 1 << 20;
// At most this much freed memory is kept, in at most this many blocks; what
// the cap leaves out goes back to the system. A merge of three large maps and
// its document pass about a dozen large blocks through; with fewer slots the
// blocks that did not fit went back to the system and the next merge mapped
// them again, fault by fault.
inline constexpr std::size_t kReusedBlocksMaxBytes = 128 << 20;
inline constexpr std::size_t kReusedBlocksMaxCount = 32;

// ---- Error messages ----

// A value of the wrong type is described by at most its first bytes.
inline constexpr std::size_t kMaxShownValueBytes = 48;
// A malformed token is shown by at most its first bytes.
inline constexpr std::size_t kMaxShownTokenBytes = 32;

// ---- Writing ----

// A first guess at the length of a mappings text: a typical segment of a real
// map takes six to eight bytes with its separator. Guessing low costs one
// doubling.
inline constexpr std::size_t kExpectedSegmentBytes = 7;
// Texts shorter than this (most names and paths) are written byte by byte:
// setting up a padded block costs more than the bytes themselves.
inline constexpr std::size_t kShortText = 16;
// The document is collected in a buffer of this size, which stays in cache,
// and copied to its destination in pieces of it.
inline constexpr std::size_t kDocumentBufferBytes = 16384;

// ---- The binding ----

// Non-ASCII texts of this size or more are handed to the host as UTF-16,
// which it copies faster than it decodes UTF-8.
inline constexpr std::size_t kTranscodeBytes = 64 * 1024;
// A pass over the shares of dead objects is not worth making for less than
// this much memory reported since the last, nor for fewer shares than the
// next constant: dead maps below these sizes wait for the next pass or their
// finalizers.
inline constexpr std::int64_t kReleasePassBytes = 16 * 1024 * 1024;
inline constexpr std::size_t kReleasePassShares = 1024;

// ---- Accounting and lookup ----

// What the allocation of a text's bytes costs beyond them (the buffer's
// header, the owner's control block), in the memory a map reports.
inline constexpr std::size_t kTextAllocationBytes = 64;
// A lookup near the last one walks at most this many segments on from it
// before it searches the line.
inline constexpr std::size_t kHintWalkSegments = 8;

}  // namespace vornik
