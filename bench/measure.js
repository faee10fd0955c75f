'use strict';
// The timing loop of one contestant on one case, inside its own child process.
//
// A run merges every chain of the case once; each output is dropped as soon as
// it is made, as a build tool drops a map once it is written. A sample is k
// runs in a row, then a full collection and one turn of the event loop, which
// is where Node runs the finalizers of native objects: so a sample also pays
// for releasing everything its runs made, whichever generation it ended up in.
// What the same collection and turn cost with nothing to free (timed before
// each sample, on the clean heap; the median over the child's samples) is
// taken off: that is the harness's heap, not the contestant's work. Both
// timed collections come after a pause of PAUSE_MS, because V8 sweeps the
// pages of a collection on other threads afterwards, and a collection that
// starts too soon after another first finishes that sweeping itself. k is
// set during warm-up so that a sample lasts about SAMPLE_MS, which keeps the
// collection's noise small next to the work.
//
// The figure is the median over samples of (sample time − idle collection) / k,
// after warm-up samples. A contestant whose first run takes more than
// SLOW_RUN_MS gets no further warm-up and only a few samples, and says so.

const SAMPLE_MS = 25;
const PAUSE_MS = 10;
const SLOW_RUN_MS = 1000;

const { threadTimes } = require('./machine');

const PLANS = {
  full: { warmup: 3, minSamples: 7, minMs: 1000, maxSamples: 31, slowSamples: 3 },
  quick: { warmup: 1, minSamples: 3, minMs: 300, maxSamples: 15, slowSamples: 1 },
};

const now = () => Number(process.hrtime.bigint()) / 1e6;
const turn = () => new Promise((resolve) => setImmediate(resolve));
const pause = () => new Promise((resolve) => setTimeout(resolve, PAUSE_MS));

function collect() {
  if (!global.gc) throw new Error('the child needs node --expose-gc');
  global.gc();
}

// One run: every chain merged once. `merge(i)` gives the output (a promise of
// it when `isAsync`); only its length is kept, so nothing outlives the run.
function makeRun(merge, count, isAsync) {
  if (isAsync) {
    return async () => {
      let length = 0;
      for (let i = 0; i < count; i++) length += (await merge(i)).length;
      if (length === 0) throw new Error('the merge gave empty outputs');
    };
  }
  return () => {
    let length = 0;
    for (let i = 0; i < count; i++) length += merge(i).length;
    if (length === 0) throw new Error('the merge gave empty outputs');
  };
}

// A full collection and a turn of the event loop; its milliseconds.
async function collectAndTurn() {
  const t = now();
  collect();
  await turn();
  return now() - t;
}

// One sample of k runs, in ms: the runs, the release after them, and the idle
// collection before them.
async function sample(run, k, isAsync) {
  await collectAndTurn();
  await pause();
  const idle = await collectAndTurn();
  await pause();
  const thread0 = threadTimes();
  const t0 = now();
  if (isAsync) for (let j = 0; j < k; j++) await run();
  else for (let j = 0; j < k; j++) run();
  const work = now() - t0;
  const thread1 = threadTimes();
  const after = await collectAndTurn();
  const waited = thread0 && thread1 ? thread1.waitMs - thread0.waitMs : null;
  return { k, work, after, idle, waited };
}

// Per run: the work, the release (the collection after the runs less the idle
// one) and their sum.
function perRun(samples) {
  const idle = median(samples.map((s) => s.idle));
  return samples.map((s) => {
    const work = s.work / s.k;
    const release = (s.after - idle) / s.k;
    return { work, release, total: work + release };
  });
}

function median(xs) {
  const sorted = xs.slice().sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

// The number of runs for a sample of about SAMPLE_MS, given one run's ms.
function runsFor(runMs) {
  return Math.max(1, Math.min(10000, Math.ceil(SAMPLE_MS / Math.max(runMs, 1e-3))));
}

// Times merge(i) over `count` chains; returns the medians in ms per run and
// how they were taken.
async function measure(merge, count, { isAsync = false, quick = false } = {}) {
  const plan = quick ? PLANS.quick : PLANS.full;
  const run = makeRun(merge, count, isAsync);
  const first = await sample(run, 1, isAsync);
  const firstMs = first.work + Math.max(0, first.after - first.idle);
  const slow = firstMs > SLOW_RUN_MS;
  let k = runsFor(firstMs);
  const samples = [];
  if (slow) {
    for (let i = 0; i < plan.slowSamples; i++) samples.push(await sample(run, 1, isAsync));
  } else {
    // The first run is cold; k follows the runs as they warm up.
    for (let i = 0; i < plan.warmup; i++) {
      const s = await sample(run, k, isAsync);
      k = runsFor(s.work / s.k);
    }
    let total = 0;
    while (samples.length < plan.maxSamples && (samples.length < plan.minSamples || total < plan.minMs)) {
      const s = await sample(run, k, isAsync);
      samples.push(s);
      total += s.work + s.after - s.idle;
    }
  }
  const runs = perRun(samples);
  const waited = samples.every((s) => s.waited !== null) ? samples.reduce((n, s) => n + s.waited, 0) : null;
  return {
    // The share of the timed work during which this thread was runnable but
    // had no CPU: the direct cost of other processes on this figure.
    waitShare: waited === null ? null : waited / samples.reduce((n, s) => n + s.work, 0),
    ms: median(runs.map((r) => r.total)),
    workMs: median(runs.map((r) => r.work)),
    releaseMs: median(runs.map((r) => r.release)),
    idleCollectionMs: median(samples.map((s) => s.idle)),
    samples: samples.length,
    runsPerSample: k,
    slow,
    firstRunMs: firstMs,
  };
}

module.exports = { measure, makeRun, sample, perRun, median, runsFor, collect, turn, pause, now, SAMPLE_MS, SLOW_RUN_MS, PLANS };
