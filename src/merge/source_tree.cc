#include "merge/source_tree.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "base/lowest_failure.h"
#include "base/phase_times.h"
#include "merge/decode_vlq_maps.h"
#include "merge/source_roots.h"
#include "merge/vlq_map_view.h"
#include "model/chain_sources.h"
#include "model/source_path.h"

namespace vornik {
namespace {

constexpr std::size_t kNoNode = static_cast<std::size_t>(-1);

struct TreeNode {
  std::string path;
  std::size_t depth = 0;
  bool loaded = false;
  InputText text;                                 // until read
  std::optional<Result<VlqMap, ReadError>> read;  // once read
  std::vector<std::size_t> named;                 // the nodes of the sources its map names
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

}  // namespace

struct SourceTree::State {
  State(ChainedMap c, const MergeOptions& o, const Parallelism& p) : root(std::move(c)), options(o), parallelism(p) {}

  ChainedMap root;
  MergeOptions options;
  Parallelism parallelism;
  std::vector<std::unique_ptr<TreeNode>> nodes;
  std::unordered_map<std::string, std::size_t> byPath;
  std::vector<SourceRequest> level;
  std::vector<std::size_t> levelNodes;

  // The node of `path`, made and put on the next level when it is new; an
  // empty path names no file, so it has none.
  std::size_t nodeOf(const std::string& path, std::size_t depth, const std::optional<std::string>& importer,
                     std::vector<SourceRequest>& nextLevel, std::vector<std::size_t>& nextNodes) {
    if (path.empty()) return kNoNode;
    auto [it, added] = byPath.try_emplace(path, nodes.size());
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

  ReadOptions readOptions() const { return options.readOptions(); }

  // Reads the maps given for the level, on the pool when they are several
  // and large enough together.
  void readLevel() {
    std::vector<TreeNode*> given;
    std::size_t bytes = 0;
    for (std::size_t index : levelNodes) {
      if (!nodes[index]->loaded) continue;
      given.push_back(nodes[index].get());
      bytes += given.back()->text.size();
    }
    const ReadOptions read = readOptions();
    parallelism.forMerge(given.size(), bytes)
        .perItem(given.size())(given.size(), [&](std::size_t begin, std::size_t end) {
          for (std::size_t i = begin; i < end; ++i) {
            given[i]->read.emplace(readVlqMap(given[i]->text, read));
            given[i]->text = InputText();
          }
        });
  }

  std::optional<MapError> walk();
  std::optional<MapError> decodeLoaded();
  std::optional<MapError> mergeInPlace(SourceMap& map, const std::string* path);
  std::optional<MapError> mergeNodes();
};

SourceTree::SourceTree(ChainedMap chained, const MergeOptions& options, const Parallelism& parallelism)
    : state_(std::make_unique<State>(std::move(chained), options, parallelism)) {
  State& s = *state_;
  for (std::size_t i = 0; i < s.root.map.sources.size(); ++i) {
    s.nodeOf(std::string(s.root.map.sources[i].view()), 0, std::nullopt, s.level, s.levelNodes);
  }
}

SourceTree::~SourceTree() = default;

const std::vector<SourceRequest>& SourceTree::level() const noexcept { return state_->level; }

void SourceTree::provide(std::size_t i, InputText text) {
  State& s = *state_;
  TreeNode& node = *s.nodes[s.levelNodes[i]];
  node.loaded = true;
  node.text = std::move(text);
}

std::optional<MapError> SourceTree::advance() {
  State& s = *state_;
  s.readLevel();
  std::vector<SourceRequest> nextLevel;
  std::vector<std::size_t> nextNodes;
  for (std::size_t index : s.levelNodes) {
    TreeNode& node = *s.nodes[index];
    if (!node.loaded) continue;
    if (!node.read->ok()) return toMapError(node.path, node.read->error());
    VlqMap& record = node.read->value();
    if (s.options.sourceRoot) joinSourceRoots(record);
    resolveSources(record, node.path, s.options.keepPaths);
    if (s.options.ignoreList) {
      if (std::optional<MapError> error = s.root.ignored.addListed(node.path, record)) return error;
    }
    auto name = [&](const VlqMap& map) {
      if (!map.sources) return;
      for (const std::optional<Text>& source : *map.sources) {
        if (!source) continue;
        const std::string stored =
            s.options.keepPaths ? keptSourcePath(source->view()) : storedSourcePath(source->view(), "");
        const std::size_t named = s.nodeOf(stored, node.depth + 1, node.path, nextLevel, nextNodes);
        if (named != kNoNode) node.named.push_back(named);
      }
    };
    name(record);
    for (const VlqSection& section : record.sections) name(section.map);
  }
  s.level = std::move(nextLevel);
  s.levelNodes = std::move(nextNodes);
  return std::nullopt;
}

// A walk of the loaded nodes in depth-first order; a node met again while it
// is still on the walk's path closes a cycle. Also gives each node its height.
std::optional<MapError> SourceTree::State::walk() {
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

std::optional<MapError> SourceTree::State::decodeLoaded() {
  std::vector<TreeNode*> loaded;
  std::vector<VlqMapView> views;
  for (const std::unique_ptr<TreeNode>& node : nodes) {
    if (!node->loaded) continue;
    loaded.push_back(node.get());
    views.push_back(makeView(node->read->value(), options.nullContents));
  }
  Result<std::vector<SourceMap>, MapError> decoded = decodeVlqMaps(views, parallelism, options.tableRules());
  if (!decoded) {
    MapError error = std::move(decoded).error();
    if (error.input) error.source = loaded[*error.input]->path;
    error.input.reset();
    return error;
  }
  for (std::size_t i = 0; i < loaded.size(); ++i) {
    loaded[i]->map = std::move(decoded.value()[i]);
    loaded[i]->read.reset();
  }
  return std::nullopt;
}

// Merges into `map` the maps of its sources that have one, already merged.
std::optional<MapError> SourceTree::State::mergeInPlace(SourceMap& map, const std::string* path) {
  std::vector<const SourceMap*> sourceMaps(map.sources.size(), nullptr);
  for (std::uint32_t i = 0; i < map.sources.size(); ++i) {
    auto it = byPath.find(std::string(map.sources[i].view()));
    if (it == byPath.end() || !nodes[it->second]->loaded) continue;
    sourceMaps[i] = &nodes[it->second]->map;
    if (options.ignoreList && !root.ignored.empty()) root.ignored.carryThroughSource(map, i, *sourceMaps[i]);
  }
  if (ModelStatus status = chainThroughSources(map, sourceMaps, ChainOptions{options.keepNames}); !status) {
    MapError error = toMapError(status.error());
    if (path != nullptr) error.source = *path;
    return error;
  }
  return std::nullopt;
}

// The loaded maps, lowest first: those of one height only read maps of lower
// heights, so they are merged at once, unless ignored sources are carried.
std::optional<MapError> SourceTree::State::mergeNodes() {
  std::vector<std::vector<TreeNode*>> byHeight;
  for (const std::unique_ptr<TreeNode>& node : nodes) {
    if (!node->loaded) continue;
    if (byHeight.size() <= node->height) byHeight.resize(node->height + 1);
    byHeight[node->height].push_back(node.get());
  }
  const bool carries = options.ignoreList && !root.ignored.empty();
  for (std::vector<TreeNode*>& height : byHeight) {
    LowestFailure<MapError> failure;
    const Parallelism used = carries ? Parallelism() : parallelism;
    used.perItem(height.size())(height.size(), [&](std::size_t begin, std::size_t end) {
      for (std::size_t i = begin; i < end && !failure.skips(i); ++i) {
        if (std::optional<MapError> error = mergeInPlace(height[i]->map, &height[i]->path)) {
          failure.record(i, std::move(*error));
          return;
        }
        sortAllLines(height[i]->map);
      }
    });
    if (std::optional<MapError> error = std::move(failure).take()) return error;
  }
  return std::nullopt;
}

Result<MergedMap, MapError> SourceTree::merge() {
  State& s = *state_;
  if (std::optional<MapError> error = s.walk()) return std::move(*error);
  if (std::optional<MapError> error = timed(Phase::Decode, &State::decodeLoaded, s)) return std::move(*error);
  if (std::optional<MapError> error = timed(Phase::Chain, &State::mergeNodes, s)) return std::move(*error);
  if (std::optional<MapError> error = s.mergeInPlace(s.root.map, nullptr)) return std::move(*error);
  return finishMerge(std::move(s.root), s.options);
}

}  // namespace vornik
