#pragma once
// RemapBuild: the tree of a remapping drop-in call, built as its loader
// answers, then decoded on the pool and traced (model/remap_tree.h).
//
// The tree is @jridgewell/remapping's: the maps given, the final output's
// first, each lead to the next one; the sources of the last one given, and
// of every map that the loader gives, are offered to the loader depth first,
// each time a map names them, and each becomes the map the loader gives for
// it or an original source. A map's sources are resolved by
// model/remap_paths.h against the path it was loaded for.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/parallelism.h"
#include "base/result.h"
#include "format/map_error.h"
#include "model/remap_tree.h"
#include "model/source_map.h"
#include "model/text.h"

namespace vornik {

// One map as the drop-in reads it: a JSON text parsed, or an object. Its
// contents are kept by the caller, who gives each an index; the result says
// which content each of its sources takes.
struct RemapInput {
  Text mappings;                              // the VLQ text, unless the map came decoded
  std::optional<SourceMap> decoded;           // the segments given as arrays, the input's own indices kept
  std::vector<Text> sources;                  // a missing or null entry is empty
  std::vector<std::uint32_t> sourcesContent;  // the caller's content of each source, or kNoIndex
  std::uint32_t nameCount = 0;                // its names, whose texts finish() asks for as it needs them
  Text sourceRoot;                            // empty when there is none
  std::vector<std::uint32_t> ignoreList;      // "ignoreList", else "x_google_ignoreList"
};

// The class of a failure as JavaScript sees it: what remapping throws there.
enum class RemapErrorKind : std::uint8_t { TypeError, SyntaxError, RangeError, Error };

struct RemapError {
  RemapErrorKind kind = RemapErrorKind::Error;
  std::string message;
  // The map at fault: the index of a map given, or the path of a loaded one.
  std::optional<std::size_t> input = {};
  std::optional<std::string> source = {};
  std::optional<MappingsFault> mappingsFault = {};
};

// How an error names a map: "input map 1" for a map given, "the map the
// loader gave for `a.js`" for a loaded one.
struct RemapMapName {
  std::optional<std::size_t> input;  // a map given
  std::string source;                // else the source a loaded map is for

  std::string text() const;
  // An error of this map: its message begins with the name.
  RemapError error(RemapErrorKind kind, const std::string& what) const;
};

// A source of a map that the loader is asked about.
struct RemapRequest {
  std::string path;       // resolved against the map's location
  std::string importer;   // the path the map was loaded for; empty for the maps given
  std::size_t depth = 0;  // 1 for the sources of the last map given, its importer's depth + 1 below
};

// What the loader set on its context for a source it gave no map for.
struct OriginalAnswer {
  std::string path;                      // the source's path, as the loader left it
  std::optional<std::uint32_t> content;  // set (to a content of the caller's, or kNoIndex for none) or left alone
  std::optional<bool> ignored;           // set or left alone
};

// Maps nest at most this deep below the last map given: a loader that keeps
// giving maps (a cycle) fails there instead of running out of memory.
inline constexpr std::size_t kMaxRemapDepth = 4096;

class RemapBuild {
 public:
  // The maps given, the final output's first. Fails as remapping does when a
  // map other than the last one lists more than one source.
  static Result<RemapBuild, RemapError> ofChain(std::vector<RemapInput> maps);
  ~RemapBuild();
  RemapBuild(RemapBuild&&) noexcept;
  RemapBuild& operator=(RemapBuild&&) noexcept;

  // The source to offer the loader next; none once every source has been offered.
  std::optional<RemapRequest> next() const;
  // The loader's map for the source next() offered, loaded for `path` (the
  // context's source as the loader left it). Fails beyond kMaxRemapDepth.
  Result<void, RemapError> giveMap(std::string path, RemapInput map);
  // No map for that source: it is an original.
  void giveOriginal(OriginalAnswer answer);
  // Decodes every map (large texts in pieces) and traces the tree. `names`
  // gives name `name` of map `map` (the maps numbered in the order they were
  // given: the chain's, then the loader's), once for each name the result
  // uses, on the calling thread.
  using NameText = std::function<Text(std::size_t map, std::uint32_t name)>;
  Result<RemappedMap, RemapError> finish(const Parallelism& parallelism, const NameText& names);

  // A name of the tree, as the result's nameFrom gives it: its map and its index there.
  struct MapName {
    std::size_t map = 0;
    std::uint32_t name = 0;
  };
  MapName mapName(std::uint32_t treeName) const;

 private:
  struct State;
  explicit RemapBuild(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace vornik
