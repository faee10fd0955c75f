#include "merge/remap_maps.h"

#include <algorithm>
#include <utility>

#include "base/lowest_failure.h"
#include "model/chain_sources.h"
#include "model/decode_mappings.h"
#include "model/remap_paths.h"

namespace vornik {
namespace {

// remapping reads a segment that names a source beyond the map's sources
// as no source at all and fails there with a TypeError; a name beyond its
// names it would read as none, and a text that is no VLQ as whatever its
// decoder makes of it: here both are refused.
RemapError decodeError(const RemapMapName& origin, const ModelError& fault) {
  const MappingsPosition position = fault.position.value_or(MappingsPosition{});
  const std::string where = " (at offset " + std::to_string(position.offset) + ", line " +
                            std::to_string(position.line) + " of the mappings)";
  RemapError error =
      fault.kind == ModelErrorKind::SourceIndexOutOfRange
          ? origin.error(RemapErrorKind::TypeError, "a segment refers to a source beyond its `sources`" + where)
      : fault.kind == ModelErrorKind::NameIndexOutOfRange
          ? origin.error(RemapErrorKind::Error, "a segment refers to a name beyond its `names`" + where)
          : origin.error(RemapErrorKind::Error, std::string("the mappings do not decode: ") +
                                                    modelErrorKindName(fault.kind) + where +
                                                    (fault.detail ? ", " + *fault.detail : ""));
  if (fault.position) error.mappingsFault = MappingsFault{fault.kind, *fault.position};
  return error;
}

// The segments of a map given decoded, checked against its tables as the
// decoder checks a text's.
std::optional<RemapError> checkDecoded(const SourceMap& map, std::size_t sources, std::size_t names,
                                       const RemapMapName& origin) {
  for (const Segment& segment : map.segmentStore) {
    if (segment.hasOriginal() && segment.source >= sources) {
      return origin.error(RemapErrorKind::TypeError, "a segment refers to a source beyond its `sources`");
    }
    if (segment.hasName() && segment.name >= names) {
      return origin.error(RemapErrorKind::Error, "a segment refers to a name beyond its `names`");
    }
  }
  return std::nullopt;
}

}  // namespace

std::string RemapMapName::text() const {
  return input ? "input map " + std::to_string(*input) : "the map the loader gave for `" + source + "`";
}

RemapError RemapMapName::error(RemapErrorKind kind, const std::string& what) const {
  RemapError error{kind, text() + ": " + what};
  if (input) {
    error.input = input;
  } else {
    error.source = source;
  }
  return error;
}

struct RemapBuild::State {
  // A map whose sources are being offered, one after another.
  struct Frame {
    std::uint32_t node = 0;
    std::size_t next = 0;  // the source offered next
    std::string importer;  // the path the map was loaded for
    std::size_t depth = 0;
  };

  RemapTree tree;
  std::vector<RemapInput> inputs;                  // per node, until decoded
  std::vector<RemapMapName> origins;               // per node
  std::vector<std::vector<std::string>> resolved;  // per node: its sources resolved, for the loader
  std::vector<Frame> stack;

  // Adds the map of node `tree.nodes.size()`; its sources lead nowhere yet.
  std::uint32_t addNode(RemapInput input, RemapMapName origin, std::size_t links) {
    const auto index = static_cast<std::uint32_t>(tree.nodes.size());
    RemapNode& node = tree.nodes.emplace_back();
    node.firstName = tree.nameCount;
    tree.nameCount += input.nameCount;
    node.sources.resize(links);
    inputs.push_back(std::move(input));
    origins.push_back(std::move(origin));
    resolved.emplace_back();
    return index;
  }

  // The sources of node `index`, located at `mapUrl`, offered next.
  void offerSources(std::uint32_t index, const std::string& mapUrl, std::size_t depth) {
    const RemapInput& input = inputs[index];
    std::vector<std::string>& paths = resolved[index];
    paths.reserve(input.sources.size());
    for (const Text& source : input.sources) {
      paths.push_back(resolveRemapSource(source.view(), input.sourceRoot.view(), mapUrl));
    }
    stack.push_back(Frame{index, 0, mapUrl, depth});
    settle();
  }

  // Drops the frames whose sources have all been offered.
  void settle() {
    while (!stack.empty() && stack.back().next >= resolved[stack.back().node].size()) stack.pop_back();
  }

  // The link of the source being offered, which is answered now.
  RemapLink& answered() {
    Frame& frame = stack.back();
    return tree.nodes[frame.node].sources[frame.next++];
  }
};

RemapBuild::RemapBuild(std::unique_ptr<State> state) : state_(std::move(state)) {}
RemapBuild::~RemapBuild() = default;
RemapBuild::RemapBuild(RemapBuild&&) noexcept = default;
RemapBuild& RemapBuild::operator=(RemapBuild&&) noexcept = default;

Result<RemapBuild, RemapError> RemapBuild::ofChain(std::vector<RemapInput> maps) {
  const std::size_t n = maps.size();
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (maps[i].sources.size() > 1) {
      RemapError error{RemapErrorKind::Error,
                       "Transformation map " + std::to_string(i) +
                           " must have exactly one source file.\nDid you specify these with the most recent "
                           "transformation maps first?"};
      error.input = i;
      return error;
    }
  }
  auto state = std::make_unique<State>();
  state->tree.nodes.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    // A map of the chain leads to the next one whatever its own sources
    // (none or one) say; the last one's sources go to the loader.
    const std::size_t links = i + 1 < n ? 1 : maps[i].sources.size();
    const std::uint32_t node = state->addNode(std::move(maps[i]), RemapMapName{i, {}}, links);
    if (i + 1 < n) state->tree.nodes[node].sources[0] = RemapLink{false, node + 1};
  }
  if (n != 0) state->offerSources(static_cast<std::uint32_t>(n - 1), "", 0);
  return RemapBuild(std::move(state));
}

std::optional<RemapRequest> RemapBuild::next() const {
  if (state_->stack.empty()) return std::nullopt;
  const State::Frame& frame = state_->stack.back();
  return RemapRequest{state_->resolved[frame.node][frame.next], frame.importer, frame.depth + 1};
}

Result<void, RemapError> RemapBuild::giveMap(std::string path, RemapInput map) {
  State& state = *state_;
  const std::size_t depth = state.stack.back().depth + 1;
  if (depth > kMaxRemapDepth) {
    RemapError error{RemapErrorKind::RangeError, "Maximum call stack size exceeded: the loader's maps nest more than " +
                                                     std::to_string(kMaxRemapDepth) + " deep, at `" + path + "`"};
    error.source = path;
    return error;
  }
  const std::size_t links = map.sources.size();
  const std::uint32_t node = state.addNode(std::move(map), RemapMapName{std::nullopt, path}, links);
  state.answered() = RemapLink{false, node};
  state.offerSources(node, path, depth);
  return {};
}

void RemapBuild::giveOriginal(OriginalAnswer answer) {
  State& state = *state_;
  const State::Frame& frame = state.stack.back();
  const RemapInput& input = state.inputs[frame.node];
  const std::size_t i = frame.next;
  RemapOriginal original;
  original.path = state.tree.paths.intern(Text::adopt(std::move(answer.path)));
  if (answer.content) {
    original.content = *answer.content;
  } else if (i < input.sourcesContent.size()) {
    original.content = input.sourcesContent[i];
  }
  original.ignored = answer.ignored
                         ? *answer.ignored
                         : std::find(input.ignoreList.begin(), input.ignoreList.end(), i) != input.ignoreList.end();
  state.answered() = RemapLink{true, static_cast<std::uint32_t>(state.tree.originals.size())};
  state.tree.originals.push_back(std::move(original));
  state.settle();
}

Result<RemappedMap, RemapError> RemapBuild::finish(const Parallelism& parallelism, const NameText& names) {
  State& state = *state_;
  RemapTree& tree = state.tree;
  const std::size_t n = tree.nodes.size();
  std::size_t bytes = 0;
  for (const RemapInput& input : state.inputs) bytes += input.mappings.size();
  const Parallelism used = parallelism.forMerge(n + 1, bytes);
  LowestFailure<RemapError> failure;
  const auto decode = [&](std::size_t k) {
    RemapNode& node = tree.nodes[k];
    RemapInput& input = state.inputs[k];
    const auto sources = static_cast<std::uint32_t>(node.sources.size());
    const std::uint32_t nameCount = input.nameCount;
    if (input.decoded) {
      node.map = std::move(*input.decoded);
      if (std::optional<RemapError> error = checkDecoded(node.map, sources, nameCount, state.origins[k])) {
        failure.record(k, std::move(*error));
        return;
      }
    } else if (ModelStatus status = decodeMappingsIndexed(node.map, input.mappings.view(), sources, nameCount,
                                                          used.decoding(input.mappings.size(), bytes));
               !status) {
      failure.record(k, decodeError(state.origins[k], status.error()));
      return;
    }
    input.mappings = Text();
    sortAllLines(node.map);
  };
  used.perItem(n)(n, [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end && !failure.skips(k); ++k) decode(k);
  });
  if (std::optional<RemapError> error = std::move(failure).take()) return std::move(*error);
  const auto nameText = [&](std::uint32_t name) {
    const MapName of = mapName(name);
    return names(of.map, of.name);
  };
  return remapTree(tree, nameText, used.chainStep(tree.nodes[0].map.segmentCount()));
}

RemapBuild::MapName RemapBuild::mapName(std::uint32_t treeName) const {
  // The tree numbers the names of all maps in one run, each map's after the
  // maps' before it.
  const std::vector<RemapNode>& nodes = state_->tree.nodes;
  const auto after = std::upper_bound(nodes.begin(), nodes.end(), treeName,
                                      [](std::uint32_t n, const RemapNode& node) { return n < node.firstName; });
  const auto map = static_cast<std::size_t>(after - nodes.begin()) - 1;
  return MapName{map, treeName - nodes[map].firstName};
}

}  // namespace vornik
