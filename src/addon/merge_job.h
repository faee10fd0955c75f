#pragma once
// MergeJob: a merge of mergeMapsAsync under way, which the package's
// JavaScript drives through the steps of merge_steps.cc; and runSteps, which
// runs its next steps away from JavaScript.

#include <node_api.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "addon/call_error.h"
#include "format/input_text.h"
#include "merge/map_chain.h"
#include "model/text.h"

namespace vornik::addon {

struct MergeJob {
  MergeJob(const Parallelism& parallelism, MergeOptions options)
      : chain(std::make_unique<MapChain>(parallelism, std::move(options))) {}

  // Runs the chain's steps until it waits for its caller, or one step with
  // `oneStep`; the text of an exception (out of memory) goes to `exception`,
  // and the merge is over. Any thread.
  void step(bool oneStep) noexcept;
  // Lets go of the chain and the references, on the JavaScript thread; once
  // the steps under way have ended when some are.
  void release(napi_env env) noexcept;

  std::unique_ptr<MapChain> chain;  // null once released
  std::optional<Text> file;         // written as the document's `file`
  bool strict = false;
  napi_ref onWarning = nullptr;  // a strong reference, or none

  // The texts: how many the array held, and how many were added. A long
  // text comes in parts, which are copied into `part` one after another.
  std::size_t expected = 0;
  std::size_t added = 0;
  InputText part;
  std::size_t partUnits = 0;  // UTF-16 units of the whole text; 0: no text in parts
  std::size_t unitsCopied = 0;
  std::size_t bytesCopied = 0;

  // The steps under way, away from JavaScript: while they run, the job holds
  // its own external (self) and the callback, and only they touch the chain.
  bool stepping = false;
  bool releaseAfterSteps = false;
  MergeWait wait = MergeWait::Work;
  std::optional<std::string> exception;
  napi_ref self = nullptr;
  napi_ref callback = nullptr;
  napi_async_work work = nullptr;
};

// Runs the job's next steps (MergeJob::step) away from the JavaScript thread
// where the build can, then calls `callback` with the MergeWait as a number,
// on the JavaScript thread: the native add-on on a thread of the host's (a
// Node-API async work), at a later turn of the event loop; the WebAssembly
// build one step on the calling thread, before it returns.
std::optional<CallError> runSteps(napi_env env, MergeJob& job, napi_value jobValue, napi_value callback);

}  // namespace vornik::addon
