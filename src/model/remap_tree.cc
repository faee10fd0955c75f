#include "model/remap_tree.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vornik {
namespace {

// What tracing one segment of the root gives.
struct Trace {
  enum class Kind : std::uint8_t {
    Dropped,     // some map has no segment for the position: the segment is left out
    Sourceless,  // some map's segment there has no original position
    Mapped,      // an original position
  };
  Kind kind = Kind::Dropped;
  std::uint32_t original = 0;  // index into RemapTree::originals
  std::uint32_t line = 0;
  std::uint32_t column = 0;
  std::uint32_t name = kNoIndex;  // the tree's number of the name
};

// Traces positions through the tree, each map's search starting where the
// last one on the same line of that map ended: the segments of a line lead
// mostly forward through the maps below it.
class Tracer {
 public:
  explicit Tracer(const RemapTree& tree) : tree_(tree), hints_(tree.nodes.size()) {}

  Trace trace(const Segment& segment) {
    if (!segment.hasOriginal()) return Trace{Trace::Kind::Sourceless};
    const RemapNode& root = tree_.nodes[0];
    std::uint32_t name = segment.hasName() ? root.firstName + segment.name : kNoIndex;
    RemapLink link = root.sources[segment.source];
    std::uint32_t line = segment.originalLine;
    std::uint32_t column = segment.originalColumn;
    while (!link.original) {
      const RemapNode& node = tree_.nodes[link.index];
      if (line >= node.map.lines.size()) return Trace{Trace::Kind::Dropped};
      const std::span<const Segment> segments = node.map.segments(line);
      Hint& hint = hints_[link.index];
      if (hint.line != line) hint = Hint{line, 0};
      const std::optional<std::size_t> at = traceColumn(segments, column, hint.index);
      if (!at) return Trace{Trace::Kind::Dropped};
      const Segment& found = segments[*at];
      if (!found.hasOriginal()) return Trace{Trace::Kind::Sourceless};
      if (found.hasName()) name = node.firstName + found.name;
      line = found.originalLine;
      column = found.originalColumn;
      link = node.sources[found.source];
    }
    return Trace{Trace::Kind::Mapped, link.index, line, column, name};
  }

 private:
  struct Hint {
    std::uint32_t line = kNoIndex;
    std::size_t index = 0;
  };

  const RemapTree& tree_;
  std::vector<Hint> hints_;  // one per node
};

// The result, segment by segment in generated order, as gen-mapping builds
// it for remapping: what is left out, and the tables in order of first use.
class Assembly {
 public:
  // The result takes room for every segment of the root, which it holds at
  // most, and for as many names.
  Assembly(const RemapTree& tree, const RemapNameText& names)
      : tree_(tree), names_(names), sourceOfPath_(tree.paths.size(), kNoIndex), nameOf_(tree.nameCount, kUnread) {
    const SourceMap& root = tree.nodes[0].map;
    result_.map.segmentStore.reserve(root.segmentCount());
    result_.map.lines.reserve(root.lines.size());
    result_.map.names.reserve(std::min<std::size_t>(tree.nameCount, root.segmentCount()));
  }

  void add(std::uint32_t line, std::uint32_t column, const Trace& trace) {
    if (trace.kind == Trace::Kind::Dropped) return;
    if (line != line_) {
      line_ = line;
      last_ = std::nullopt;
    }
    const RemapOriginal* original = trace.kind == Trace::Kind::Mapped ? &tree_.originals[trace.original] : nullptr;
    // An original with an empty path counts as no original position.
    if (original == nullptr || tree_.paths[original->path].empty()) {
      if (last_ && last_->hasOriginal()) append(Segment::columnOnly(column));
      if (original != nullptr && original->ignored) ignore(sourceOf(original->path));
      return;
    }
    const std::uint32_t source = sourceOf(original->path);
    const std::uint32_t name = trace.name == kNoIndex ? kNoIndex : nameOf(trace.name);
    const Segment segment = Segment::mapped(column, source, trace.line, trace.column, name);
    if (!(last_ && last_->source == source && last_->originalLine == trace.line &&
          last_->originalColumn == trace.column && last_->name == name)) {
      append(segment);
    }
    if (original->content != kNoIndex) content_[source] = original->content;
    if (original->ignored) ignore(source);
  }

  RemappedMap finish() && {
    result_.sourcesContent = std::move(content_);
    return std::move(result_);
  }

 private:
  void append(const Segment& segment) {
    result_.map.appendSegment(line_, segment);
    last_ = segment;
  }

  std::uint32_t sourceOf(std::uint32_t path) {
    std::uint32_t& source = sourceOfPath_[path];
    if (source == kNoIndex) {
      source = result_.map.sources.intern(tree_.paths[path]);
      content_.push_back(kNoIndex);
      ignored_.push_back(false);
    }
    return source;
  }

  // The result's index of the tree's name `name`, its text asked for the
  // first time; kNoIndex for an empty name.
  std::uint32_t nameOf(std::uint32_t name) {
    std::uint32_t& index = nameOf_[name];
    if (index != kUnread) return index;
    const Text text = names_(name);
    index = kNoIndex;
    if (!text.empty()) {
      const std::size_t before = result_.map.names.size();
      index = result_.map.names.intern(text);
      if (result_.map.names.size() != before) result_.nameFrom.push_back(name);
    }
    return index;
  }

  static constexpr std::uint32_t kUnread = kNoIndex - 1;

  void ignore(std::uint32_t source) {
    if (ignored_[source]) return;
    ignored_[source] = true;
    result_.ignoreList.push_back(source);
  }

  const RemapTree& tree_;
  const RemapNameText& names_;
  RemappedMap result_;
  std::vector<std::uint32_t> sourceOfPath_;  // path -> index in the result's sources
  std::vector<std::uint32_t> nameOf_;        // the tree's name -> index in the result's names, or kUnread
  std::vector<std::uint32_t> content_;       // result source -> its content, as the originals give it
  std::vector<bool> ignored_;                // result source -> listed in ignoreList
  std::uint32_t line_ = kNoIndex;
  std::optional<Segment> last_;  // the segment appended last on line_
};

// The root's segments in order: line by line, each line's run in the store.
struct RootOrder {
  explicit RootOrder(const SourceMap& root) : root(root) {
    starts.reserve(root.lines.size() + 1);
    std::size_t total = 0;
    for (const GeneratedLine& line : root.lines) {
      starts.push_back(total);
      total += line.count;
    }
    starts.push_back(total);
  }

  std::size_t size() const noexcept { return starts.back(); }
  // The line that holds segment `at` of the order.
  std::uint32_t lineOf(std::size_t at) const noexcept {
    return static_cast<std::uint32_t>(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin() - 1);
  }

  const SourceMap& root;
  std::vector<std::size_t> starts;  // where each line starts in the order, then the total
};

// Traces the root's segments in pieces, then assembles them in order.
RemappedMap remapInPieces(const RemapTree& tree, const RemapNameText& names, const Pieces& pieces) {
  const RootOrder order(tree.nodes[0].map);
  std::vector<Trace> traces(order.size());
  const std::size_t pieceSize = std::max<std::size_t>(1, (order.size() + pieces.count - 1) / pieces.count);
  pieces.forEach((order.size() + pieceSize - 1) / pieceSize, [&](std::size_t begin, std::size_t end) {
    for (std::size_t piece = begin; piece < end; ++piece) {
      Tracer tracer(tree);
      const std::size_t first = piece * pieceSize;
      const std::size_t last = std::min(order.size(), first + pieceSize);
      std::uint32_t line = order.lineOf(first);
      for (std::size_t at = first; at < last; ++at) {
        while (at >= order.starts[line + 1]) ++line;
        const GeneratedLine& run = order.root.lines[line];
        traces[at] = tracer.trace(order.root.segmentStore[run.first + (at - order.starts[line])]);
      }
    }
  });
  Assembly assembly(tree, names);
  for (std::uint32_t line = 0; line < order.root.lines.size(); ++line) {
    const std::span<const Segment> segments = order.root.segments(line);
    for (std::size_t i = 0; i < segments.size(); ++i) {
      assembly.add(line, segments[i].generatedColumn, traces[order.starts[line] + i]);
    }
  }
  return std::move(assembly).finish();
}

}  // namespace

std::optional<std::size_t> traceColumn(std::span<const Segment> line, std::uint32_t column, std::size_t& hint) {
  const std::size_t n = line.size();
  if (n == 0) return std::nullopt;
  const auto before = [](const Segment& segment, std::uint32_t c) { return segment.generatedColumn < c; };
  const std::size_t from = hint < n ? hint : 0;
  std::size_t first = 0;  // the first segment at or after the column
  if (line[from].generatedColumn < column) {
    // Gallop forward from the hint, then search the last stretch.
    std::size_t lo = from + 1;
    std::size_t step = 1;
    std::size_t probe = lo;
    while (probe < n && line[probe].generatedColumn < column) {
      lo = probe + 1;
      step *= 2;
      probe = lo + step - 1;
    }
    first = static_cast<std::size_t>(
        std::lower_bound(line.begin() + lo, line.begin() + std::min(probe, n), column, before) - line.begin());
  } else {
    first =
        static_cast<std::size_t>(std::lower_bound(line.begin(), line.begin() + from, column, before) - line.begin());
  }
  std::size_t found = 0;
  if (first < n && line[first].generatedColumn == column) {
    found = first;
  } else if (first == 0) {
    return std::nullopt;
  } else {
    found = first - 1;
  }
  hint = found;
  return found;
}

RemappedMap remapTree(const RemapTree& tree, const RemapNameText& names, const Pieces& pieces) {
  if (pieces.count > 1) return remapInPieces(tree, names, pieces);
  const SourceMap& root = tree.nodes[0].map;
  Tracer tracer(tree);
  Assembly assembly(tree, names);
  for (std::uint32_t line = 0; line < root.lines.size(); ++line) {
    for (const Segment& segment : root.segments(line)) {
      assembly.add(line, segment.generatedColumn, tracer.trace(segment));
    }
  }
  return std::move(assembly).finish();
}

}  // namespace vornik
