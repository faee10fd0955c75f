#include "merge/map_chain.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

#include "base/lowest_failure.h"
#include "base/phase_times.h"
#include "base/stop_flag.h"
#include "format/vlq_map.h"
#include "merge/decode_vlq_maps.h"
#include "merge/ignored_sources.h"
#include "merge/source_roots.h"
#include "merge/source_tree.h"
#include "model/chain_in_rounds.h"
#include "model/chain_through.h"
#include "model/unreferenced.h"

namespace vornik {
namespace {

// Entry i is the result of reading text i, or empty while it is unread (texts
// may start being read before all of them are at hand).
using ReadResults = std::vector<std::optional<Result<VlqMap, ReadError>>>;

// A text being read on the pool; the task owns it and fills `result`.
struct EarlyRead {
  std::size_t index;
  InputText text;
  std::optional<Result<VlqMap, ReadError>> result;
};

// Reads text i into record i, for every text whose result is still empty:
// one text on the calling thread, more on the pool as `parallelism` says;
// text 0 with `first`, the others with `options`. Each text is released once
// read. When texts cannot be read, fails with the error of the lowest such
// index K, which toMapError(K, readError) gives. Stops reading once `stop`
// is set.
Result<std::vector<VlqMap>, MapError> readTexts(std::vector<InputText>& texts, ReadResults& results,
                                                const Parallelism& parallelism, const ReadOptions& options,
                                                const ReadOptions& first, const StopFlag& stop) {
  const std::size_t n = texts.size();
  // Once input K fails, inputs after K need not be read: only a lower index
  // could change the error reported. Inputs before K are always read.
  LowestFailure<MapError> failure;
  for (std::size_t i = 0; i < n; ++i) {
    if (results[i] && !results[i]->ok()) {
      failure.record(i, toMapError(i, results[i]->error()));
      break;
    }
  }

  // The body refers to one record of what it needs, so that it fits in the
  // function object without an allocation of its own.
  struct Job {
    std::vector<InputText>& texts;
    ReadResults& results;
    const ReadOptions& options;
    const ReadOptions& first;
    LowestFailure<MapError>& failure;
    const StopFlag& stop;
  } job{texts, results, options, first, failure, stop};
  parallelism.perItem(n)(n, [&job](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end && !job.failure.skips(i) && !job.stop.stopped(); ++i) {
      if (job.results[i]) continue;  // read already
      job.results[i].emplace(readVlqMap(job.texts[i], i == 0 ? job.first : job.options));
      job.texts[i] = InputText();
      if (!job.results[i]->ok()) job.failure.record(i, toMapError(i, job.results[i]->error()));
    }
  });
  if (stop.stopped()) return MapError{MapErrorKind::Internal, kStopped};
  if (std::optional<MapError> error = std::move(failure).take()) return std::move(*error);

  std::vector<VlqMap> records;
  records.reserve(n);
  for (auto& result : results) records.push_back(std::move(*result).value());
  return records;
}

// Chains the decoded maps, element 0 the map of the last transformation:
// slot n-2 through the last, then n-3 through that result, and so on; the
// result is element 0's map, rewritten. Empties the slots. As `parallelism`
// says, large steps sort the earlier map's lines and rewrite the later map's
// segments on the pool, and long chains are chained in rounds of
// neighbouring pairs at once; the result is the same. With `ignored` not
// empty, each step first carries the ignored sources of its later map to the
// earlier one, and the chain goes one step after another. Stops before the
// next step once `stop` is set.
Result<SourceMap, MapError> chainMaps(std::vector<std::optional<SourceMap>>& maps, const Parallelism& parallelism,
                                      const ChainOptions& options, IgnoredSources& ignored, const StopFlag& stop) {
  const PiecesFor steps = [&](std::size_t segments) { return parallelism.chainStep(segments); };
  const bool carries = !ignored.empty();
  if (!carries && parallelism.chainsInRounds(maps.size()) && roundsGiveTheSameMap(maps)) {
    Result<SourceMap, ModelError> chained = chainInRounds(maps, parallelism.perItem(maps.size() / 2), steps, options);
    if (!chained) return toMapError(chained.error());
    return std::move(chained).value();
  }
  SourceMap current = std::move(*maps.back());
  maps.back().reset();
  for (std::size_t i = maps.size() - 1; i-- > 0;) {
    if (stop.stopped()) return MapError{MapErrorKind::Internal, kStopped};
    if (carries) ignored.carryThrough(*maps[i], current);
    const Pieces pieces = steps(maps[i]->segmentCount() + current.segmentCount());
    if (ModelStatus status = chainThroughInPieces(*maps[i], current, pieces, options); !status) {
      maps.clear();
      return toMapError(status.error());
    }
    current = std::move(*maps[i]);  // releases the previous current map
    maps[i].reset();
  }
  return current;
}

bool hasOriginalPosition(const SourceMap& map) {
  for (const GeneratedLine& line : map.lines) {
    for (const Segment& segment : map.segments(line)) {
      if (segment.hasOriginal()) return true;
    }
  }
  return false;
}

// One past the last original line that a segment of `map` leads to: how
// many lines of the next map's output it needs; 0 when none leads anywhere.
std::size_t originalExtent(const SourceMap& map) {
  std::size_t extent = 0;
  for (const GeneratedLine& line : map.lines) {
    for (const Segment& segment : map.segments(line)) {
      if (segment.hasOriginal()) extent = std::max<std::size_t>(extent, std::size_t{segment.originalLine} + 1);
    }
  }
  return extent;
}

std::size_t originalCount(const SourceMap& map) {
  std::size_t count = 0;
  for (const GeneratedLine& line : map.lines) {
    for (const Segment& segment : map.segments(line)) count += segment.hasOriginal() ? 1 : 0;
  }
  return count;
}

// Whether the first two maps fit the other way round only: the first one's
// segments lead past the end of the second one's output, while the second
// one's lead into the first one's. Asked of a first map of several sources,
// where the plain check misses the wrong order: a few segments still
// resolve. Yields how many segments of the first map have an original
// position, or 0 when the maps fit as given.
std::size_t reversedFit(const SourceMap& first, const SourceMap& second) {
  if (originalExtent(first) <= second.lines.size() || originalExtent(second) > first.lines.size()) return 0;
  return originalCount(first);
}

std::size_t sourceCount(const VlqMap& record) {
  std::size_t count = record.sources ? record.sources->size() : 0;
  for (const VlqSection& section : record.sections) count += sourceCount(section.map);
  return count;
}

// Every map but the last is looked up whatever source its segments name, so a
// map there with several sources most likely gives wrong positions.
void warnOfSeveralSources(const std::vector<VlqMap>& records, std::vector<MergeWarning>& warnings) {
  for (std::size_t i = 0; i + 1 < records.size(); ++i) {
    if (const std::size_t count = sourceCount(records[i]); count > 1) {
      warnings.push_back(MergeWarning{MergeWarningKind::SeveralSources, i, count});
    }
  }
}

// The LargePosition warning of `map`, the result of a merge of `inputs`
// texts (`tree`: and of maps load gave): its first segment with a value of
// 2^31 or more, and how many there are. A generated column comes from input
// 0, an original position from the last input, or in a tree from some map.
std::optional<MergeWarning> largePosition(const SourceMap& map, std::size_t inputs, bool tree) {
  constexpr std::uint32_t kLarge = std::uint32_t{1} << 31;
  std::optional<MergeWarning> warning;
  for (std::size_t l = 0; l < map.lines.size(); ++l) {
    for (const Segment& segment : map.segments(l)) {
      SegmentField field = SegmentField::GeneratedColumn;
      std::uint32_t value = segment.generatedColumn;
      if (value < kLarge && segment.hasOriginal()) {
        field = segment.originalLine >= kLarge ? SegmentField::OriginalLine : SegmentField::OriginalColumn;
        value = std::max(segment.originalLine, segment.originalColumn);
      }
      if (value < kLarge) continue;
      if (warning) {
        ++warning->count;
        continue;
      }
      warning = MergeWarning{MergeWarningKind::LargePosition, std::nullopt};
      if (field == SegmentField::GeneratedColumn) {
        warning->input = 0;
      } else if (!tree) {
        warning->input = inputs - 1;
      }
      warning->line = static_cast<std::uint32_t>(l);
      warning->column = segment.generatedColumn;
      warning->field = field;
      warning->value = value;
    }
  }
  return warning;
}

// Hands each warning to `calls`; false when it ended the merge.
bool passOn(const std::vector<MergeWarning>& warnings, MergeCalls* calls) {
  if (calls == nullptr) return true;
  return std::all_of(warnings.begin(), warnings.end(), [calls](const MergeWarning& w) { return calls->warn(w); });
}

}  // namespace

// The steps of a merge, in order.
enum class Step : std::uint8_t { Read, Decode, Chain, LoadTree, MergeTree, Finish, Done };

struct MapChain::State {
  State(const Parallelism& p, MergeOptions o) : parallelism(p), options(std::move(o)) {}

  std::size_t count = 0;
  Parallelism parallelism;
  MergeOptions options;
  std::vector<InputText> texts;  // the texts not read early; read early: empty
  std::size_t bytes = 0;         // of all texts added
  std::vector<std::shared_ptr<EarlyRead>> early;
  std::optional<PoolTasks> reads;  // made by the first text read early

  // What passes from step to step. The record stays within malloc's small
  // blocks (about 1 kB), past which every merge paid for a slower
  // allocation: so one place holds the chain's map, the tree's and the result.
  Step step = Step::Read;
  bool readEarly = false;
  bool inputsMapSomething = false;
  bool firstHasSeveral = false;  // element 0 has several sources (with options.warnings)
  std::size_t inputs = 0;
  std::vector<VlqMap> records;
  std::vector<SourceMap> decoded;
  std::optional<MergedMap> merged;  // the chained map, at a fixed place for the tree; then the result
  IgnoredSources ignored;           // read only with options.ignoreList
  std::optional<Text> debugId;      // read only with options.carryDebugId
  std::unique_ptr<SourceTree> tree;
  std::size_t given = 0;  // maps given for the tree's level
  std::vector<MergeWarning> warnings;
  std::optional<MapError> error;  // once the merge failed
  StopFlag stopFlag;

  // The parallelism of reading, decoding and chaining.
  Parallelism used() const { return readEarly ? parallelism : parallelism.forMerge(inputs, bytes); }

  // Waits for the texts read early and reads the others.
  Result<std::vector<VlqMap>, MapError> readAll(const Parallelism& parallelism) {
    ReadResults results(texts.size());
    if (reads) {
      reads.reset();  // waits for the reads
      for (const std::shared_ptr<EarlyRead>& read : early) results[read->index] = std::move(read->result);
      early.clear();
    }
    Result<std::vector<VlqMap>, MapError> read =
        readTexts(texts, results, parallelism, options.readOptions(), options.readOptions(true), stopFlag);
    texts.clear();
    return read;
  }

  // Ends the merge with `error`; what was found on the way goes.
  void fail(MapError error) {
    this->error.emplace(std::move(error));
    step = Step::Done;
    tree.reset();
    merged.reset();
    records.clear();
    decoded.clear();
  }

  void read() {
    if (texts.empty()) return fail(MapError{MapErrorKind::Internal, "no source maps to merge"});
    inputs = texts.size();
    // Texts read early have taken the merge to the pool already.
    readEarly = reads.has_value();
    Result<std::vector<VlqMap>, MapError> read = timed(Phase::Parse, &State::readAll, *this, used());
    if (!read) return fail(std::move(read).error());
    records = std::move(read).value();
    step = Step::Decode;
  }

  // The warnings of the records and their ignored sources as the options
  // ask; then the maps of the records. Decoding lets each mappings text go
  // once it is decoded; the records go before the maps are chained.
  void decode() {
    if (options.sourceRoot) {
      for (VlqMap& record : records) joinSourceRoots(record);
    }
    if (options.carryDebugId && !records.empty()) debugId = records.front().debugId;
    ignored.setKeptPaths(options.keepPaths);
    if (options.ignoreList) {
      for (std::size_t i = 0; i < records.size(); ++i) {
        std::optional<MergeWarning> stale = ignored.addListed(i, records[i]);
        if (stale && options.warnings) warnings.push_back(std::move(*stale));
      }
    }
    if (options.warnings) warnOfSeveralSources(records, warnings);
    firstHasSeveral = options.warnings && records.size() > 1 && sourceCount(records[0]) > 1;
    Result<std::vector<SourceMap>, MapError> maps =
        timed(Phase::Decode, decodeVlqMaps, records, used(), options.tableRules(), options.nullContents, &stopFlag);
    records = std::vector<VlqMap>();
    if (!maps) return failWithoutWarnings(std::move(maps).error());
    decoded = std::move(maps).value();
    step = Step::Chain;
  }

  // The warnings of a chain that fails, or of a merge stopped, are not told.
  void failWithoutWarnings(MapError error) {
    warnings.clear();
    fail(std::move(error));
  }

  void chain() {
    if (options.warnings && decoded.size() > 1) {
      for (const SourceMap& map : decoded) inputsMapSomething = inputsMapSomething || hasOriginalPosition(map);
    }
    const std::size_t reversed = firstHasSeveral ? reversedFit(decoded[0], decoded[1]) : 0;
    std::vector<std::optional<SourceMap>> slots;
    slots.reserve(decoded.size());
    for (SourceMap& map : decoded) slots.emplace_back(std::move(map));
    decoded = std::vector<SourceMap>();
    Result<SourceMap, MapError> maps =
        timed(Phase::Chain, chainMaps, slots, used(), ChainOptions{options.keepNames}, ignored, stopFlag);
    if (!maps) return failWithoutWarnings(std::move(maps).error());
    // Maps that fit the other way round and lose most positions as given are
    // most likely in the wrong order too.
    const std::size_t kept = reversed > 0 ? originalCount(maps.value()) : 0;
    if (inputsMapSomething && !hasOriginalPosition(maps.value())) {
      warnings.push_back(MergeWarning{MergeWarningKind::WrongOrder, std::nullopt, 0});
    } else if (2 * kept < reversed) {
      MergeWarning warning{MergeWarningKind::WrongOrder, std::nullopt, 0};
      warning.value =
          static_cast<std::uint32_t>(std::min<std::size_t>(kept, std::numeric_limits<std::uint32_t>::max()));
      warning.count = reversed;
      warnings.push_back(std::move(warning));
    }
    merged.emplace(MergedMap{std::move(maps).value()});
    if (!options.tree) {
      step = Step::Finish;
      return;
    }
    tree = std::make_unique<SourceTree>(merged->map, ignored, options, parallelism, stopFlag);
    step = Step::LoadTree;
  }

  // The level whose maps have all been given: the next one.
  void loadTree() {
    if (std::optional<MapError> error = tree->advance(warnings)) return fail(std::move(*error));
    given = 0;
  }

  void mergeTree() {
    if (std::optional<MapError> error = tree->merge()) return fail(std::move(*error));
    tree.reset();
    step = Step::Finish;
  }

  // What the options ask of the merged map as a whole.
  void finish() {
    merged->debugId = std::move(debugId);
    merged->nullContents = options.nullContents;
    if (options.dropUnreferenced) dropUnreferenced(merged->map);
    if (options.ignoreList) merged->ignoreList = ignored.indicesIn(merged->map);
    if (options.warnings) {
      if (std::optional<MergeWarning> large = largePosition(merged->map, inputs, options.tree)) {
        warnings.push_back(std::move(*large));
      }
    }
    step = Step::Done;
  }

  // Runs the step at hand.
  void run() {
    switch (step) {
      case Step::Read: return read();
      case Step::Decode: return decode();
      case Step::Chain: return chain();
      case Step::LoadTree: return loadTree();
      case Step::MergeTree: return mergeTree();
      case Step::Finish: return finish();
      case Step::Done: return;
    }
  }
};

MapChain::MapChain(const Parallelism& parallelism, MergeOptions options)
    : state_(std::make_unique<State>(parallelism, std::move(options))) {}

MapChain::~MapChain() {
  if (state_) {
    state_->tree.reset();
    state_->reads.reset();
  }
}

void MapChain::expect(std::size_t count) {
  state_->count = count;
  // A length from JavaScript may be anything; room is made as texts come.
  state_->texts.reserve(std::min<std::size_t>(count, 4096));
}

void MapChain::add(InputText text) {
  State& s = *state_;
  s.bytes += text.size();
  WorkPool* pool = s.parallelism.earlyReads(s.count, text.size());
  if (pool == nullptr) {
    s.texts.push_back(std::move(text));
    return;
  }
  auto read = std::make_shared<EarlyRead>(EarlyRead{s.texts.size(), std::move(text), std::nullopt});
  s.texts.emplace_back();
  s.early.push_back(read);
  if (!s.reads) s.reads.emplace(*pool);
  s.reads->start([read, options = s.options.readOptions(read->index == 0)] {
    read->result.emplace(readVlqMap(read->text, options));
    read->text = InputText();
  });
}

MergeWait MapChain::proceed(bool oneStep) {
  State& s = *state_;
  for (;;) {
    // A stopped merge waits for nothing more.
    if (s.step != Step::Done && s.stopFlag.stopped()) s.failWithoutWarnings(MapError{MapErrorKind::Internal, kStopped});
    if (!s.warnings.empty()) return MergeWait::Warnings;
    if (s.step == Step::Done) return MergeWait::Done;
    if (s.step == Step::LoadTree) {
      if (s.tree->level().empty()) {
        s.step = Step::MergeTree;
      } else if (s.given < s.tree->level().size()) {
        return MergeWait::Maps;
      }
    }
    s.run();
    if (oneStep && s.step != Step::Done && s.warnings.empty()) return MergeWait::Work;
  }
}

std::vector<MergeWarning> MapChain::takeWarnings() { return std::exchange(state_->warnings, {}); }

std::span<const SourceRequest> MapChain::sourcesToLoad() const noexcept {
  const State& s = *state_;
  if (s.step != Step::LoadTree || !s.tree) return {};
  return s.tree->level();
}

std::optional<MapError> MapChain::giveMap(std::size_t index, std::optional<InputText> text) {
  State& s = *state_;
  if (s.step != Step::LoadTree || !s.tree || index != s.given || index >= s.tree->level().size()) {
    return MapError{MapErrorKind::Internal, "a map given out of turn"};
  }
  if (std::optional<MapError> error = s.tree->give(index, std::move(text))) {
    s.fail(*error);
    return error;
  }
  ++s.given;
  return std::nullopt;
}

Result<MergedMap, MapError> MapChain::takeResult() {
  State& s = *state_;
  if (s.error) {
    MapError error = std::move(*s.error);
    s.error.reset();
    return error;
  }
  if (s.step != Step::Done || !s.merged) return MapError{MapErrorKind::Internal, "the merge is not over"};
  MergedMap merged = std::move(*s.merged);
  s.merged.reset();
  return merged;
}

void MapChain::stop() noexcept { state_->stopFlag.stop(); }

Result<MergedMap, MapError> MapChain::merge(MergeCalls* calls) {
  // Without calls no maps come: a tree is not even asked for.
  if (calls == nullptr) state_->options.tree = false;
  for (;;) {
    switch (proceed()) {
      case MergeWait::Work: break;
      case MergeWait::Warnings:
        if (!passOn(takeWarnings(), calls)) return MapError{MapErrorKind::Internal, kEndedByCaller};
        break;
      case MergeWait::Maps: {
        const std::span<const SourceRequest> requests = sourcesToLoad();
        for (std::size_t i = 0; i < requests.size(); ++i) {
          std::optional<InputText> text;
          if (!calls->load(requests[i], text)) return MapError{MapErrorKind::Internal, kEndedByCaller};
          if (std::optional<MapError> error = giveMap(i, std::move(text))) return std::move(*error);
        }
        break;
      }
      case MergeWait::Done: return takeResult();
    }
  }
}

}  // namespace vornik
