// The steps of SourceMap.mergeMapsAsync, for the package's own JavaScript
// (lib/merge_async.js), which drives them: the merge's arguments read as
// mergeMaps reads them, its texts copied in (a long one in parts, so that no
// copy holds the event loop long), its work run away from JavaScript
// (runSteps), its warnings handed on and its tree's maps taken as mergeMaps
// does, and its result made. Set on the exports under a registered symbol,
// as an object of functions that each take the job (an external) first.
// None trusts its arguments: a job is recognised by its type tag, and each
// step refuses a job in the wrong state.

#include <node_api.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>

#include "addon/call.h"
#include "addon/instance.h"
#include "addon/live_shares.h"
#include "addon/member_call.h"
#include "addon/members.h"
#include "addon/merge_calls.h"
#include "addon/merge_job.h"
#include "addon/merge_options.h"
#include "addon/type_tags.h"

namespace vornik::addon {
namespace {

constexpr char kSymbolName[] = "vornik-sourcemap.mergeSteps";
constexpr const char* kNoJob = "Given value is no merge of this module";
constexpr const char* kOver = "This merge is over";
constexpr const char* kBusy = "A step of this merge is under way";
constexpr const char* kPartsLength = "The parts of a text must make up its length";
// The longest string a JavaScript engine makes is shorter.
constexpr double kMaxTextUnits = 1 << 30;

using StepResult = Result<napi_value, CallError>;

// The first N arguments of the call, undefined where missing.
template <std::size_t N>
std::optional<CallError> readArguments(napi_env env, napi_callback_info info, napi_value (&arguments)[N]) {
  std::size_t count = N;
  if (napi_status status = napi_get_cb_info(env, info, &count, arguments, nullptr, nullptr); status != napi_ok) {
    return CallError{status, "Failed to initialize napi function call."};
  }
  return std::nullopt;
}

// The job of the external `value`; with `idle`, only in a state where its
// chain may be used now (not released, no step under way).
Result<MergeJob*, CallError> getJob(napi_env env, napi_value value, bool idle) {
  napi_valuetype type = napi_undefined;
  bool isJob = false;
  if (napi_typeof(env, value, &type) != napi_ok || type != napi_external ||
      napi_check_object_type_tag(env, value, &kMergeJobTag, &isJob) != napi_ok || !isJob) {
    return CallError{napi_invalid_arg, kNoJob};
  }
  void* data = nullptr;
  if (napi_status status = napi_get_value_external(env, value, &data); status != napi_ok) {
    return CallError{status, kNoJob};
  }
  auto* job = static_cast<MergeJob*>(data);
  if (!idle) return job;
  if (job->stepping) return CallError{napi_invalid_arg, kBusy};
  if (!job->chain) return CallError{napi_invalid_arg, kOver};
  return job;
}

// The steps of a job still waiting for `wait`.
std::optional<CallError> expectWait(const MergeJob& job, MergeWait wait) {
  if (job.added != job.expected) return CallError{napi_invalid_arg, "The texts of this merge are not all added"};
  if (job.wait != wait || job.exception) return CallError{napi_invalid_arg, "This merge does not wait for that"};
  return std::nullopt;
}

// The arguments of a step: its job (the external), and those after it.
struct StepArguments {
  napi_value job;
  napi_value first;
  napi_value second;
};

// Whether a step needs its job idle (see getJob), or takes it in any state.
enum class JobState : std::uint8_t { Idle, Any };

using StepBody = StepResult (*)(napi_env env, MergeJob& job, const StepArguments& arguments);

// The callback of every step on a job: runs `body` inside runMember, with
// the job of the first argument.
template <StepBody body, JobState state = JobState::Idle>
napi_value jobStep(napi_env env, napi_callback_info info) {
  return runMember(env, [&]() -> StepResult {
    napi_value arguments[3] = {nullptr, nullptr, nullptr};
    if (std::optional<CallError> error = readArguments(env, info, arguments)) return std::move(*error);
    Result<MergeJob*, CallError> found = getJob(env, arguments[0], state == JobState::Idle);
    if (!found) return std::move(found).error();
    return body(env, *found.value(), StepArguments{arguments[0], arguments[1], arguments[2]});
  });
}

void finalizeJob(napi_env env, void* data, void* /*hint*/) {
  auto* job = static_cast<MergeJob*>(data);
  // A step that ended its call without returning (WebAssembly's traps) left
  // the job as it was: nothing of it can be freed safely.
  if (job->stepping) return;
  job->release(env);
  delete job;
}

// begin(maps, options): a new job for the array `maps` (its texts come with
// add) and mergeMaps's options, with mergeMaps's checks and errors.
napi_value begin(napi_env env, napi_callback_info info) {
  return runMember(env, [&]() -> StepResult {
    napi_value arguments[2] = {nullptr, nullptr};
    if (std::optional<CallError> error = readArguments(env, info, arguments)) return std::move(*error);
    Result<MergeCallOptions, CallError> options = readMergeOptions(env, arguments[1]);
    if (!options) return std::move(options).error();
    if (LiveShares* registry = LiveShares::of(env)) registry->releaseCollected(env);
    Result<std::uint32_t, CallError> length = readArrayLength(env, arguments[0]);
    if (!length) return std::move(length).error();
    if (length.value() == 0) {
      return CallError{napi_invalid_arg, "Given array is empty: at least one source map is needed"};
    }
    auto job = std::make_unique<MergeJob>(Parallelism::process(), options.value().merge);
    job->chain->expect(length.value());
    job->expected = length.value();
    job->file = std::move(options.value().file);
    job->strict = options.value().strict;
    napi_status status = napi_ok;
    if (options.value().onWarning != nullptr) {
      status = napi_create_reference(env, options.value().onWarning, 1, &job->onWarning);
    }
    napi_value external = nullptr;
    if (status == napi_ok) status = napi_create_external(env, job.get(), finalizeJob, nullptr, &external);
    if (status != napi_ok) {
      job->release(env);
      return CallError{status, "Failed to start the merge"};
    }
    static_cast<void>(job.release());  // the external owns it now
    if (status = napi_type_tag_object(env, external, &kMergeJobTag); status != napi_ok) {
      return CallError{status, "Failed to start the merge"};
    }
    return external;
  });
}

// The UTF-16 units of the part `value`, which must be a string, not empty.
Result<std::size_t, CallError> partUnits(napi_env env, napi_value value) {
  std::size_t units = 0;
  if (napi_get_value_string_utf16(env, value, nullptr, 0, &units) != napi_ok) {
    return CallError{napi_string_expected, "A part of a text must be a string"};
  }
  if (units == 0) return CallError{napi_invalid_arg, kPartsLength};
  return units;
}

// Starts a text of `wholeUnits` (a number from JavaScript) in parts, its
// first part being `first`: a buffer of three bytes a unit, the most its
// UTF-8 form takes.
std::optional<CallError> startParts(napi_env env, MergeJob& job, napi_value wholeUnits, napi_value first) {
  double units = 0;
  napi_get_value_double(env, wholeUnits, &units);
  if (!(units >= 1 && units <= kMaxTextUnits) || units != static_cast<double>(static_cast<std::size_t>(units))) {
    return CallError{napi_invalid_arg, "The length of a text in parts must be a whole number of units"};
  }
  Result<std::size_t, CallError> firstUnits = partUnits(env, first);
  if (!firstUnits) return std::move(firstUnits).error();
  if (firstUnits.value() > units) return CallError{napi_invalid_arg, kPartsLength};
  job.partUnits = static_cast<std::size_t>(units);
  job.part = InputText(3 * job.partUnits);
  return std::nullopt;
}

// Copies the part `value` of the text in parts; the text is added once whole.
std::optional<CallError> copyPart(napi_env env, MergeJob& job, napi_value value) {
  Result<std::size_t, CallError> counted = partUnits(env, value);
  if (!counted) return std::move(counted).error();
  const std::size_t units = counted.value();
  if (units > job.partUnits - job.unitsCopied) return CallError{napi_invalid_arg, kPartsLength};
  // The buffer's padding past its end has room for the host's terminating NUL.
  std::size_t written = 0;
  const std::size_t room = job.part.size() - job.bytesCopied;
  if (napi_status status =
          napi_get_value_string_utf8(env, value, job.part.data() + job.bytesCopied, room + 1, &written);
      status != napi_ok) {
    return CallError{status, "Failed to read given napi value as a UTF-8 string", job.added};
  }
  job.bytesCopied += written;
  job.unitsCopied += units;
  if (job.unitsCopied < job.partUnits) return std::nullopt;
  job.part.shrink(job.bytesCopied);
  job.chain->add(std::move(job.part));
  job.part = InputText();
  job.partUnits = job.unitsCopied = job.bytesCopied = 0;
  ++job.added;
  return std::nullopt;
}

// add(job, text): the next text of the array, read as mergeMaps reads its
// elements. add(job, part, units) starts a text of `units` UTF-16 units
// given in parts, each cut where no surrogate pair is split; add(job, part)
// gives the next part.
StepResult add(napi_env env, MergeJob& job, const StepArguments& arguments) {
  if (job.added == job.expected) return CallError{napi_invalid_arg, "The texts of this merge are all added"};
  napi_valuetype unitsType = napi_undefined;
  if (napi_status status = napi_typeof(env, arguments.second, &unitsType); status != napi_ok) {
    return CallError{status, "Failed to read the text's length"};
  }
  if (job.partUnits == 0 && unitsType == napi_number) {
    if (std::optional<CallError> error = startParts(env, job, arguments.second, arguments.first)) {
      return std::move(*error);
    }
  }
  if (job.partUnits != 0) {
    if (std::optional<CallError> error = copyPart(env, job, arguments.first)) return std::move(*error);
    return makeUndefined(env);
  }
  Result<InputText, CallError> text = readElementText(env, arguments.first, static_cast<std::uint32_t>(job.added));
  if (!text) {
    CallError error = std::move(text).error();
    error.input = job.added;
    return error;
  }
  job.chain->add(std::move(text).value());
  ++job.added;
  return makeUndefined(env);
}

// proceed(job, callback): runs the next steps; callback(wait) comes when
// they are done (MergeWait: 0 the next step may run, 1 warnings, 2 maps,
// 3 done).
StepResult proceed(napi_env env, MergeJob& job, const StepArguments& arguments) {
  if (job.added != job.expected) return CallError{napi_invalid_arg, "The texts of this merge are not all added"};
  if (job.wait == MergeWait::Done) return CallError{napi_invalid_arg, kOver};
  napi_valuetype type = napi_undefined;
  if (napi_typeof(env, arguments.first, &type) != napi_ok || type != napi_function) {
    return CallError{napi_function_expected, "The callback must be a function"};
  }
  if (std::optional<CallError> error = runSteps(env, job, arguments.job, arguments.first)) return std::move(*error);
  return makeUndefined(env);
}

// warnings(job): hands the warnings found to onWarning, or with strict
// throws the first, as mergeMaps does.
StepResult warnings(napi_env env, MergeJob& job, const StepArguments& /*arguments*/) {
  if (std::optional<CallError> error = expectWait(job, MergeWait::Warnings)) return std::move(*error);
  napi_value onWarning = nullptr;
  if (job.onWarning != nullptr) {
    if (napi_status status = napi_get_reference_value(env, job.onWarning, &onWarning); status != napi_ok) {
      return CallError{status, "Failed to call onWarning"};
    }
  }
  job.wait = MergeWait::Work;
  for (const MergeWarning& warning : job.chain->takeWarnings()) {
    if (std::optional<CallError> error = reportWarning(env, job.strict, onWarning, warning)) return std::move(*error);
  }
  return makeUndefined(env);
}

// [path, context] of a source to load, context as load takes it.
StepResult makeLoadEntry(napi_env env, const SourceRequest& request) {
  Result<napi_value, CallError> context = makeLoadContext(env, request);
  if (!context) return context;
  napi_value entry = nullptr;
  napi_value path = nullptr;
  napi_status status = napi_create_array_with_length(env, 2, &entry);
  if (status == napi_ok) status = napi_create_string_utf8(env, request.path.data(), request.path.size(), &path);
  if (status == napi_ok) status = napi_set_element(env, entry, 0, path);
  if (status == napi_ok) status = napi_set_element(env, entry, 1, context.value());
  if (status != napi_ok) return CallError{status, "Failed to make the sources to load"};
  return entry;
}

// level(job): the sources whose maps the merge waits for, as
// [[path, context], ...] in order.
StepResult level(napi_env env, MergeJob& job, const StepArguments& /*arguments*/) {
  if (std::optional<CallError> error = expectWait(job, MergeWait::Maps)) return std::move(*error);
  const std::span<const SourceRequest> requests = job.chain->sourcesToLoad();
  napi_value list = nullptr;
  if (napi_status status = napi_create_array_with_length(env, requests.size(), &list); status != napi_ok) {
    return CallError{status, "Failed to make the sources to load"};
  }
  for (std::size_t i = 0; i < requests.size(); ++i) {
    StepResult entry = makeLoadEntry(env, requests[i]);
    if (!entry) return entry;
    if (napi_status status = napi_set_element(env, list, static_cast<std::uint32_t>(i), entry.value());
        status != napi_ok) {
      return CallError{status, "Failed to make the sources to load"};
    }
  }
  return list;
}

// give(job, index, value): what load gave for source `index` of the level,
// in turn, checked as mergeMaps checks it; a map beyond the tree's limits
// throws and ends the merge. The job waits for the next step once the whole
// level is given.
StepResult give(napi_env env, MergeJob& job, const StepArguments& arguments) {
  if (std::optional<CallError> error = expectWait(job, MergeWait::Maps)) return std::move(*error);
  const std::span<const SourceRequest> requests = job.chain->sourcesToLoad();
  std::uint32_t index = 0;
  if (napi_get_value_uint32(env, arguments.first, &index) != napi_ok || index >= requests.size()) {
    return CallError{napi_invalid_arg, "No source of the level has that index"};
  }
  Result<std::optional<InputText>, CallError> text = readLoadedMap(env, arguments.second, requests[index]);
  if (!text) return std::move(text).error();
  if (std::optional<MapError> error = job.chain->giveMap(index, std::move(text).value())) {
    job.wait = MergeWait::Done;
    return fromMapError(*error);
  }
  if (index + 1 == requests.size()) job.wait = MergeWait::Work;
  return makeUndefined(env);
}

// result(job, receiver): the merged map as a new object of `receiver`, or
// the merge's error, thrown as mergeMaps throws it.
StepResult result(napi_env env, MergeJob& job, const StepArguments& arguments) {
  if (job.wait != MergeWait::Done) return CallError{napi_invalid_arg, "This merge is not over"};
  if (job.exception) return fromMapError(MapError{MapErrorKind::Internal, *job.exception});
  Result<MergedMap, MapError> merged = job.chain->takeResult();
  job.release(env);
  if (!merged) return fromMapError(merged.error());
  merged.value().file = std::move(job.file);
  if (LiveShares* registry = LiveShares::of(env)) registry->releaseCollected(env);
  return createInstance(env, arguments.first, "mergeMapsAsync", std::move(merged).value());
}

// stop(job): the step under way stops at its next piece, and the merge
// ends. Any time, a step under way or not.
StepResult stop(napi_env env, MergeJob& job, const StepArguments& /*arguments*/) {
  if (job.chain) job.chain->stop();
  return makeUndefined(env);
}

// release(job): lets go of everything the job holds, now or, with a step
// under way, once it ends. Any time.
StepResult release(napi_env env, MergeJob& job, const StepArguments& /*arguments*/) {
  job.release(env);
  return makeUndefined(env);
}

struct Step {
  const char* name;
  napi_callback callback;
};

constexpr Step kSteps[] = {
    {"begin", begin},
    {"add", jobStep<add>},
    {"proceed", jobStep<proceed>},
    {"warnings", jobStep<warnings>},
    {"level", jobStep<level>},
    {"give", jobStep<give>},
    {"result", jobStep<result>},
    {"stop", jobStep<stop, JobState::Any>},
    {"release", jobStep<release, JobState::Any>},
};

}  // namespace

napi_status exportMergeSteps(napi_env env, napi_value exports) {
  napi_value steps = nullptr;
  napi_status status = napi_create_object(env, &steps);
  for (const Step& step : kSteps) {
    napi_value function = nullptr;
    if (status == napi_ok) {
      status = napi_create_function(env, step.name, NAPI_AUTO_LENGTH, step.callback, nullptr, &function);
    }
    if (status == napi_ok) status = napi_set_named_property(env, steps, step.name, function);
  }
  if (status == napi_ok) status = napi_object_freeze(env, steps);
  napi_value key = nullptr;
  if (status == napi_ok) status = node_api_symbol_for(env, kSymbolName, sizeof kSymbolName - 1, &key);
  if (status != napi_ok) return status;
  // Read-only, non-enumerable and non-configurable, as the class's members.
  const napi_property_descriptor property{nullptr, key, nullptr, nullptr, nullptr, steps, napi_default, nullptr};
  return napi_define_properties(env, exports, 1, &property);
}

}  // namespace vornik::addon
