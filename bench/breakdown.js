'use strict';
// `--breakdown`: where the end-to-end time of ours goes. It runs the add-on
// built with -DVORNIK_PHASE_TIMES=ON, whose phaseTimes() gives the
// milliseconds of each native phase on the calling thread, and times from
// JavaScript what the phases do not cover, with the sampling of measure.js
// (k runs, then the collection and the finalizers, less idle ones):
//   in mergeMaps, outside phases   the call's time less its phases (argument
//                                  checks, the views, freeing the inputs,
//                                  records and decoded maps, the new object)
//   in toString, outside phases    likewise
//   between calls                  the harness's loop around the calls
//   collection                     the full collection after the runs
//   finalizers                     the next turn of the event loop, where
//                                  Node runs the finalizer that frees each
//                                  native map
// Along with them, facts that fall inside the parts above, per run: the
// garbage collections V8 made during the calls (from perf_hooks); how the
// calling thread spent the calls: on a CPU, runnable without one, or off CPU
// (asleep waiting for the pool, or stolen by the hypervisor: the guest's
// counts leave stolen time out); minor page faults; the process's CPU time.
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { PerformanceObserver, performance } = require('node:perf_hooks');
const { collect, turn, pause, median, runsFor } = require('./measure');
const { threadTimes } = require('./machine');

const MERGE_PHASES = ['readStrings', 'parse', 'decode', 'chain'];
const STRING_PHASES = ['encode', 'writeDocument', 'createString'];
const PHASES = [...MERGE_PHASES, ...STRING_PHASES];
const PARTS = [...PHASES, 'mergeOutside', 'toStringOutside', 'between', 'collection', 'finalizers'];

// Configures (once) and builds the phase-timing add-on into build-phases/;
// returns the path of the module.
function buildPhaseAddon(root) {
  const dir = path.join(root, 'build-phases');
  const run = (args) => {
    const r = spawnSync('cmake', args, { cwd: root, stdio: ['ignore', 'ignore', 'inherit'] });
    if (r.status !== 0) throw new Error(`cmake ${args.join(' ')} failed`);
  };
  if (!fs.existsSync(path.join(dir, 'build.ninja'))) {
    run(['-S', '.', '-B', dir, '-G', 'Ninja', '-DCMAKE_BUILD_TYPE=Release', '-DVORNIK_PHASE_TIMES=ON',
      '-DVORNIK_BUILD_TESTS=OFF', '-DVORNIK_BUILD_BENCH=OFF']);
  }
  run(['--build', dir, '--target', 'vornik_addon']);
  return path.join(dir, 'Release', 'vornik_sourcemap.node');
}

const sum = (xs) => xs.reduce((a, b) => a + b, 0);

// A full collection, then a turn of the event loop; the ms of each.
async function timedCollection() {
  const t0 = performance.now();
  collect();
  const t1 = performance.now();
  await turn();
  return { gc: t1 - t0, turn: performance.now() - t1 };
}

// One sample of k runs of every chain: the raw ms of each part for the k runs.
async function sample(addon, chains, k, gcLog) {
  const { SourceMap } = addon;
  await timedCollection();
  await pause();
  const idle = await timedCollection();
  await pause();
  addon.phaseTimes();
  gcLog.length = 0;
  const usage0 = process.resourceUsage();
  const thread0 = threadTimes();
  let inMerge = 0;
  let inToString = 0;
  let length = 0;
  const t0 = performance.now();
  for (let j = 0; j < k; j++) {
    for (const texts of chains) {
      const a = performance.now();
      const map = SourceMap.mergeMaps(texts);
      const b = performance.now();
      length += map.toString().length;
      inMerge += b - a;
      inToString += performance.now() - b;
    }
  }
  const t1 = performance.now();
  const thread1 = threadTimes();
  const usage1 = process.resourceUsage();
  const phases = addon.phaseTimes();
  const after = await timedCollection();
  if (length === 0) throw new Error('the merge gave empty outputs');
  // perf_hooks hands over its entries a turn later.
  await turn();
  const gcDuring = sum(gcLog.filter((e) => e.startTime >= t0 && e.startTime < t1).map((e) => e.duration));
  return {
    k, phases, inMerge, inToString, work: t1 - t0, after, idle, gcDuring,
    threadCpuMs: thread0 && thread1 ? thread1.cpuMs - thread0.cpuMs : NaN,
    threadWaitMs: thread0 && thread1 ? thread1.waitMs - thread0.waitMs : NaN,
    minorFaults: usage1.minorPageFault - usage0.minorPageFault,
    userMs: (usage1.userCPUTime - usage0.userCPUTime) / 1000,
    systemMs: (usage1.systemCPUTime - usage0.systemCPUTime) / 1000,
  };
}

// The parts of one sample, per run; the idle collection and turn are the
// medians over the child's samples.
function parts(s, idleGc, idleTurn) {
  const part = {};
  for (const p of PHASES) part[p] = s.phases[p] / s.k;
  part.mergeOutside = (s.inMerge - sum(MERGE_PHASES.map((p) => s.phases[p]))) / s.k;
  part.toStringOutside = (s.inToString - sum(STRING_PHASES.map((p) => s.phases[p]))) / s.k;
  part.between = (s.work - s.inMerge - s.inToString) / s.k;
  part.collection = (s.after.gc - idleGc) / s.k;
  part.finalizers = (s.after.turn - idleTurn) / s.k;
  return part;
}

// Median of each part over the samples, after warm-up; k as in measure.js.
async function measureBreakdown(addon, chains, { quick = false } = {}) {
  if (typeof addon.phaseTimes !== 'function') throw new Error('this build does not export phaseTimes()');
  const gcLog = [];
  const observer = new PerformanceObserver((list) => gcLog.push(...list.getEntries()));
  observer.observe({ entryTypes: ['gc'] });
  try {
    const first = await sample(addon, chains, 1, gcLog);
    let k = runsFor(first.work);
    const warmup = quick ? 1 : 3;
    const count = quick ? 3 : 9;
    for (let i = 0; i < warmup; i++) {
      const s = await sample(addon, chains, k, gcLog);
      k = runsFor(s.work / s.k);
    }
    const samples = [];
    for (let i = 0; i < count; i++) samples.push(await sample(addon, chains, k, gcLog));
    const idleGc = median(samples.map((s) => s.idle.gc));
    const idleTurn = median(samples.map((s) => s.idle.turn));
    const each = samples.map((s) => parts(s, idleGc, idleTurn));
    const part = {};
    for (const p of PARTS) part[p] = median(each.map((e) => e[p]));
    const of = (f) => median(samples.map((s) => f(s) / s.k));
    return {
      part,
      totalMs: median(each.map((e) => sum(PARTS.map((p) => e[p])))),
      gcDuringMs: of((s) => s.gcDuring),
      minorFaults: of((s) => s.minorFaults),
      threadCpuMs: of((s) => s.threadCpuMs),
      threadWaitMs: of((s) => s.threadWaitMs),
      threadOffCpuMs: of((s) => s.work - s.threadCpuMs - s.threadWaitMs),
      userMs: of((s) => s.userMs),
      systemMs: of((s) => s.systemMs),
      runsPerSample: k,
      samples: samples.length,
    };
  } finally {
    observer.disconnect();
  }
}

module.exports = { PHASES, PARTS, buildPhaseAddon, measureBreakdown };
