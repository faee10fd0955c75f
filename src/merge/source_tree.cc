#include "merge/source_tree.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "base/lowest_failure.h"
#include "base/phase_times.h"
#include "merge/decode_vlq_maps.h"
#include "merge/source_roots.h"
#include "model/chain_sources.h"
#include "model/source_path.h"

namespace vornik {
namespace {

// The greatest size_t, which cannot be the index of a node.
constexpr std::size_t kNoNode = static_cast<std::size_t>(-1);

struct TreeNode {
  std::string path;
  std::size_t depth = 0;
  bool loaded = false;
  InputText text;                                 // until read
  std::optional<Result<VlqMap, ReadError>> read;  // once read
  std::vector<std::size_t> named;                 // the nodes of the sources its map names, each once
  SourceMap map;                                  // decoded, then merged with its sources' maps
  std::size_t height = 0;                         // 1 + the greatest height of a loaded source's node
};

// Gives the record's source paths resolved against `importer`.
void resolveSources(VlqMap& record, const std::string& importer, bool keepPaths) {
  for (VlqSection& section : record.sections) resolveSources(section.map, importer, keepPaths);
  if (!record.sources) return;
  for (std::optional<Text>& source : *record.sources) {
    if (source) source = Text::adopt(resolveAgainst(importer, source->view(), keepPaths));
  }
}

// The form in which a merge with these options stores a source path (no
// project root): kept with keepPaths, else normalised.
std::string storedPath(std::string_view source, const MergeOptions& options) {
  return options.keepPaths ? keptSourcePath(source) : storedSourcePath(source, "");
}

// The path by which the map of `importer` (read, not yet decoded) names the
// node of `path`, which may be another path of the same file.
std::string namedAs(const TreeNode& importer, const std::string& path, const MergeOptions& options) {
  const std::string identity = sourceIdentity(path);
  std::string found = path;
  const auto look = [&](const VlqMap& map) {
    if (!map.sources) return;
    for (const std::optional<Text>& source : *map.sources) {
      if (!source) continue;
      std::string stored = storedPath(source->view(), options);
      if (sourceIdentity(stored) == identity) found = std::move(stored);
    }
  };
  const VlqMap& record = importer.read->value();
  look(record);
  for (const VlqSection& section : record.sections) look(section.map);
  return found;
}

}  // namespace

// The tree below a chain's result: its nodes, one per file offered (by
// sourceIdentity), and the level of sources to offer now.
struct SourceTree::Nodes {
  Nodes(SourceMap& map, IgnoredSources& ignored, const MergeOptions& options, const Parallelism& parallelism,
        const StopFlag& stop)
      : root(map), ignored(ignored), options(options), parallelism(parallelism), stop(stop) {
    for (std::size_t i = 0; i < root.sources.size(); ++i) {
      nodeOf(std::string(root.sources[i].view()), 0, std::nullopt, level, levelNodes);
    }
  }

  // The node of `path`, made and put on the next level when it is new; an
  // empty path names no file, so it has none. Paths that name one file (by
  // sourceIdentity) share a node: a map that names its own file by another
  // path closes a cycle instead of growing the tree without end.
  std::size_t nodeOf(const std::string& path, std::size_t depth, const std::optional<std::string>& importer,
                     std::vector<SourceRequest>& nextLevel, std::vector<std::size_t>& nextNodes) {
    if (path.empty()) return kNoNode;
    auto [it, added] = byIdentity.try_emplace(sourceIdentity(path), nodes.size());
    if (added) {
      auto node = std::make_unique<TreeNode>();
      node->path = path;
      node->depth = depth;
      nodes.push_back(std::move(node));
      nextLevel.push_back(SourceRequest{path, importer, depth});
      nextNodes.push_back(it->second);
    }
    return it->second;
  }

  // Reads the maps given for the level that were not read as they came, on
  // the pool when they are several and large enough together.
  void readLevel() {
    reads.reset();  // waits for the reads started by give()
    std::vector<TreeNode*> given;
    std::size_t bytes = 0;
    for (std::size_t index : levelNodes) {
      if (!nodes[index]->loaded || nodes[index]->read) continue;
      given.push_back(nodes[index].get());
      bytes += given.back()->text.size();
    }
    const ReadOptions read = options.readOptions();
    parallelism.forMerge(given.size(), bytes)
        .perItem(given.size())(given.size(), [&](std::size_t begin, std::size_t end) {
          for (std::size_t i = begin; i < end && !stop.stopped(); ++i) {
            given[i]->read.emplace(readVlqMap(given[i]->text, read));
            given[i]->text = InputText();
          }
        });
  }

  // The failure of a map given for `request`, the `loaded`th of the tree,
  // that takes the tree beyond options.maxDepth or options.maxMaps.
  std::optional<MapError> beyondLimits(const SourceRequest& request, std::size_t loaded) const {
    const auto beyond = [&](std::string what, std::size_t limit, const char* option) {
      MapError error{MapErrorKind::Internal, "the map of `" + request.path + "` " + what + ", beyond the limit of " +
                                                 std::to_string(limit) + " (the option " + option + " raises it)"};
      error.source = request.path;
      return error;
    };
    // The map of a source of the chain's result lies one map deep.
    if (request.depth >= options.maxDepth) {
      return beyond("lies " + std::to_string(request.depth + 1) + " maps deep in the tree", options.maxDepth,
                    "maxDepth");
    }
    if (loaded > options.maxMaps) {
      return beyond("is map " + std::to_string(loaded) + " of the tree", options.maxMaps, "maxMaps");
    }
    return std::nullopt;
  }

  std::optional<MapError> give(std::size_t index, std::optional<InputText> text);
  std::optional<MapError> advance(std::vector<MergeWarning>& warnings);
  std::optional<MapError> walk();
  std::optional<MapError> decodeLoaded();
  std::optional<MapError> mergeInPlace(SourceMap& map, const std::string* path);
  std::optional<MapError> mergeNodes();
  std::optional<MapError> merge();
  std::vector<std::size_t> readersOfEachNode() const;
  // Calls `visit` with each loaded node that the map of `node` names.
  template <class Visit>
  void forEachNamed(const TreeNode& node, Visit visit) const {
    for (std::size_t named : node.named) {
      if (nodes[named]->loaded) visit(named);
    }
  }

  SourceMap& root;
  IgnoredSources& ignored;
  const MergeOptions& options;
  const Parallelism& parallelism;
  const StopFlag& stop;
  std::vector<std::unique_ptr<TreeNode>> nodes;
  std::unordered_map<std::string, std::size_t> byIdentity;  // node of each sourceIdentity
  std::vector<SourceRequest> level;                         // the sources to offer now
  std::vector<std::size_t> levelNodes;
  std::vector<std::size_t> lastNamer;  // per node, the last node whose map named it
  std::size_t loaded = 0;              // maps given so far
  std::optional<PoolTasks> reads;      // of the level's large maps, as they come
};

std::optional<MapError> SourceTree::Nodes::give(std::size_t index, std::optional<InputText> text) {
  if (!text) return std::nullopt;
  if (std::optional<MapError> error = beyondLimits(level[index], ++loaded)) return error;
  TreeNode& node = *nodes[levelNodes[index]];
  node.loaded = true;
  node.text = std::move(*text);
  if (WorkPool* pool = parallelism.earlyReads(level.size(), node.text.size())) {
    if (!reads) reads.emplace(*pool);
    reads->start([&node, read = options.readOptions()] {
      node.read.emplace(readVlqMap(node.text, read));
      node.text = InputText();
    });
  }
  return std::nullopt;
}

// Reads the level's maps; the next level is the sources that their maps
// name, each resolved against the path of the source whose map it is, that
// have not been offered yet. Fails with the first map of the level that does
// not read. Stale entries of the maps' ignore lists go to `warnings`.
std::optional<MapError> SourceTree::Nodes::advance(std::vector<MergeWarning>& warnings) {
  readLevel();
  if (stop.stopped()) return MapError{MapErrorKind::Internal, kStopped};
  std::vector<SourceRequest> nextLevel;
  std::vector<std::size_t> nextNodes;
  for (std::size_t index : levelNodes) {
    TreeNode& node = *nodes[index];
    if (!node.loaded) continue;
    if (!node.read->ok()) return toMapError(node.path, node.read->error());
    VlqMap& record = node.read->value();
    if (options.sourceRoot) joinSourceRoots(record);
    resolveSources(record, node.path, options.keepPaths);
    if (options.ignoreList) {
      std::optional<MergeWarning> stale = ignored.addListed(node.path, record);
      if (stale && options.warnings) warnings.push_back(std::move(*stale));
    }
    auto name = [&](const VlqMap& map) {
      if (!map.sources) return;
      for (const std::optional<Text>& source : *map.sources) {
        if (!source) continue;
        const std::size_t named =
            nodeOf(storedPath(source->view(), options), node.depth + 1, node.path, nextLevel, nextNodes);
        if (named == kNoNode) continue;
        if (lastNamer.size() < nodes.size()) lastNamer.resize(nodes.size(), kNoNode);
        if (lastNamer[named] == index) continue;  // named by this map before
        lastNamer[named] = index;
        node.named.push_back(named);
      }
    };
    name(record);
    for (const VlqSection& section : record.sections) name(section.map);
  }
  level = std::move(nextLevel);
  levelNodes = std::move(nextNodes);
  return std::nullopt;
}

// A walk of the loaded nodes in depth-first order; a node met again while it
// is still on the walk's path closes a cycle. Also gives each node its height.
std::optional<MapError> SourceTree::Nodes::walk() {
  enum class Mark : std::uint8_t { New, OnPath, Done };
  std::vector<Mark> marks(nodes.size(), Mark::New);
  std::vector<std::pair<std::size_t, std::size_t>> path;  // node, next of its named to visit
  for (std::size_t start = 0; start < nodes.size(); ++start) {
    if (!nodes[start]->loaded || marks[start] != Mark::New) continue;
    path.emplace_back(start, 0);
    marks[start] = Mark::OnPath;
    while (!path.empty()) {
      auto& [index, next] = path.back();
      TreeNode& node = *nodes[index];
      if (next == node.named.size()) {
        marks[index] = Mark::Done;
        path.pop_back();
        if (!path.empty()) {
          TreeNode& importer = *nodes[path.back().first];
          importer.height = std::max(importer.height, node.height + 1);
        }
        continue;
      }
      const std::size_t named = node.named[next++];
      if (!nodes[named]->loaded) continue;
      if (marks[named] == Mark::Done) {
        node.height = std::max(node.height, nodes[named]->height + 1);
        continue;
      }
      if (marks[named] == Mark::OnPath) {
        std::string cycle;
        auto first = std::find_if(path.begin(), path.end(), [&](const auto& step) { return step.first == named; });
        for (auto step = first; step != path.end(); ++step) cycle += nodes[step->first]->path + " -> ";
        cycle += nodes[named]->path;
        if (const std::string as = namedAs(node, nodes[named]->path, options); as != nodes[named]->path) {
          cycle += " (named `" + as + "`)";
        }
        MapError error{MapErrorKind::Internal, "the maps of these sources form a cycle: " + cycle};
        error.source = nodes[named]->path;
        return error;
      }
      marks[named] = Mark::OnPath;
      path.emplace_back(named, 0);
    }
  }
  return std::nullopt;
}

std::optional<MapError> SourceTree::Nodes::decodeLoaded() {
  std::vector<TreeNode*> loaded;
  std::vector<VlqMap> records;
  for (const std::unique_ptr<TreeNode>& node : nodes) {
    if (!node->loaded) continue;
    loaded.push_back(node.get());
    records.push_back(std::move(node->read->value()));
    node->read.reset();
  }
  Result<std::vector<SourceMap>, MapError> decoded =
      decodeVlqMaps(records, parallelism, options.tableRules(), options.nullContents, &stop);
  if (!decoded) {
    MapError error = std::move(decoded).error();
    if (error.input) error.source = loaded[*error.input]->path;
    error.input.reset();
    return error;
  }
  for (std::size_t i = 0; i < loaded.size(); ++i) loaded[i]->map = std::move(decoded.value()[i]);
  return std::nullopt;
}

// Merges into `map` the maps of its sources that have one, already merged.
std::optional<MapError> SourceTree::Nodes::mergeInPlace(SourceMap& map, const std::string* path) {
  std::vector<const SourceMap*> sourceMaps(map.sources.size(), nullptr);
  for (std::uint32_t i = 0; i < map.sources.size(); ++i) {
    auto it = byIdentity.find(sourceIdentity(map.sources[i].view()));
    if (it == byIdentity.end() || !nodes[it->second]->loaded) continue;
    sourceMaps[i] = &nodes[it->second]->map;
    if (options.ignoreList && !ignored.empty()) ignored.carryThroughSource(map, i, *sourceMaps[i]);
  }
  if (ModelStatus status = chainThroughSources(map, sourceMaps, ChainOptions{options.keepNames}); !status) {
    MapError error = toMapError(status.error());
    if (path != nullptr) error.source = *path;
    return error;
  }
  return std::nullopt;
}

// The loaded maps, lowest first: those of one height only read maps of lower
// heights, so they are merged at once, unless ignored sources are carried. A
// merged map holds the sources of all maps below it, so each is let go as
// soon as the last map that reads it has been merged: memory stays linear in
// the tree (holding all of them, a chain of maps through load took memory
// quadratic in its length).
std::optional<MapError> SourceTree::Nodes::mergeNodes() {
  std::vector<std::vector<TreeNode*>> byHeight;
  for (const std::unique_ptr<TreeNode>& node : nodes) {
    if (!node->loaded) continue;
    if (byHeight.size() <= node->height) byHeight.resize(node->height + 1);
    byHeight[node->height].push_back(node.get());
  }
  std::vector<std::size_t> readers = readersOfEachNode();
  const bool carries = options.ignoreList && !ignored.empty();
  for (std::vector<TreeNode*>& height : byHeight) {
    LowestFailure<MapError> failure;
    const Parallelism used = carries ? Parallelism() : parallelism;
    if (stop.stopped()) return MapError{MapErrorKind::Internal, kStopped};
    used.perItem(height.size())(height.size(), [&](std::size_t begin, std::size_t end) {
      for (std::size_t i = begin; i < end && !failure.skips(i) && !stop.stopped(); ++i) {
        if (std::optional<MapError> error = mergeInPlace(height[i]->map, &height[i]->path)) {
          failure.record(i, std::move(*error));
          return;
        }
        sortAllLines(height[i]->map);
      }
    });
    if (std::optional<MapError> error = std::move(failure).take()) return error;
    if (stop.stopped()) return MapError{MapErrorKind::Internal, kStopped};
    for (TreeNode* node : height) {
      forEachNamed(*node, [&](std::size_t named) {
        if (--readers[named] == 0) nodes[named]->map = SourceMap();
      });
    }
  }
  return std::nullopt;
}

// For each node, how many merges read its map: one for each loaded map that
// names it and one for the root's.
std::vector<std::size_t> SourceTree::Nodes::readersOfEachNode() const {
  std::vector<std::size_t> readers(nodes.size(), 0);
  for (const std::unique_ptr<TreeNode>& node : nodes) {
    if (node->loaded) forEachNamed(*node, [&](std::size_t named) { ++readers[named]; });
  }
  for (std::size_t i = 0; i < root.sources.size(); ++i) {
    if (auto it = byIdentity.find(sourceIdentity(root.sources[i].view())); it != byIdentity.end()) {
      ++readers[it->second];
    }
  }
  return readers;
}

std::optional<MapError> SourceTree::Nodes::merge() {
  if (std::optional<MapError> error = walk()) return error;
  if (std::optional<MapError> error = timed(Phase::Decode, &Nodes::decodeLoaded, *this)) return error;
  if (std::optional<MapError> error = timed(Phase::Chain, &Nodes::mergeNodes, *this)) return error;
  return mergeInPlace(root, nullptr);
}

SourceTree::SourceTree(SourceMap& map, IgnoredSources& ignored, const MergeOptions& options,
                       const Parallelism& parallelism, const StopFlag& stop)
    : nodes_(std::make_unique<Nodes>(map, ignored, options, parallelism, stop)) {}

SourceTree::~SourceTree() {
  if (nodes_) nodes_->reads.reset();
}

std::span<const SourceRequest> SourceTree::level() const noexcept { return nodes_->level; }

std::optional<MapError> SourceTree::give(std::size_t index, std::optional<InputText> text) {
  return nodes_->give(index, std::move(text));
}

std::optional<MapError> SourceTree::advance(std::vector<MergeWarning>& warnings) { return nodes_->advance(warnings); }

std::optional<MapError> SourceTree::merge() { return nodes_->merge(); }

}  // namespace vornik
