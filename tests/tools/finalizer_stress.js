'use strict';
// The load under which the host collects the add-on's objects while one of its
// members is throwing: on the main thread and on worker threads at once,
// merges whose results are dropped, large documents (as strings and as
// Buffers), external handles, failing merges, a getter that throws inside a
// merge, constructions of the class that are refused, garbage to make the
// collector run, async merges left to settle (some failing, some aborted,
// some loading a tree) while the rounds go on, and now and then a worker
// terminated in the middle of its work, async merges pending. Run it with a small young generation
// (--max-semi-space-size=1), and with --stress-compaction for collections of the
// whole heap. Any abort of the process is the fault; it prints {"rounds":…}.
//   node [flags] finalizer_stress.js ROUNDS [WORKERS]
// VORNIK_STRESS_ADDON names another build of the add-on to load.
const path = require('node:path');
const { Worker, isMainThread, workerData, parentPort } = require('node:worker_threads');

const addon = process.env.VORNIK_STRESS_ADDON || path.join(__dirname, '..', '..');
// A build loaded by its file has mergeMapsAsync only once it is defined on
// the add-on's steps; a build without them has no async rounds.
const { SourceMap } = require('../../lib/merge_async').defineMergeMapsAsync(require(addon));
const asyncRounds = typeof SourceMap.mergeMapsAsync === 'function';

const small = JSON.stringify({ version: 3, mappings: 'AAAA,CAAC;AACA', sources: ['a.js'], names: ['x'] });
// Its document is over 64 KB.
const large = JSON.stringify({ version: 3, mappings: Array(17000).fill('AAAA').join(','), sources: ['b.js'] });
// Documents of over a million characters, which the host makes into strings
// from the module's memory lent to it: ASCII, and with a few characters beyond
// Latin-1 (a rope of pieces).
const huge = [
  JSON.stringify({ mappings: 'AAAA', sources: ['c.js'], sourcesContent: ['x'.repeat(1100000)] }),
  JSON.stringify({ mappings: 'AAAA', sources: ['d.js'], sourcesContent: [`${'y'.repeat(550000)}\u2014${'z'.repeat(550000)}`] }),
];
const throwingGetter = [small];
Object.defineProperty(throwingGetter, 1, { get() { throw new Error('getter'); }, enumerable: true });

const failures = [
  () => SourceMap.mergeMaps(['{']),
  () => SourceMap.mergeMaps([small, 42]),
  () => SourceMap.mergeMaps([]),
  () => SourceMap.mergeMaps(throwingGetter),
  () => new SourceMap(),
  () => SourceMap.prototype.toString.call({}),
  () => SourceMap.newFromExternalSourcemap({}),
];

// One round: each step makes objects that die at once, and each failure
// throws while they wait to be collected.
function round(i) {
  let garbage = 0;
  for (const fail of failures) {
    SourceMap.mergeMaps([small]);
    try {
      fail();
    } catch {
      garbage += new Array(64).fill(i).length;
    }
  }
  if (i % 8 === 0) garbage += SourceMap.mergeMaps([large]).toString().length;
  if (i % 50 === 0) {
    const map = SourceMap.mergeMaps([huge[(i / 50) % 2]]);
    garbage += map.toString().length + map.toBuffer().length;
  }
  if (i % 4 === 0) {
    garbage += SourceMap.newFromExternalSourcemap(SourceMap.mergeMaps([small]).toExternalSourcemap()).toUrl().length;
  }
  return garbage;
}

// Async merges started and awaited every few rounds: their results and
// jobs die as the rounds' objects do, and their failures reject meanwhile.
function asyncRound() {
  const quiet = () => {};
  const controller = new AbortController();
  const pending = [
    SourceMap.mergeMapsAsync([small]),
    SourceMap.mergeMapsAsync(['{']).catch(quiet),
    SourceMap.mergeMapsAsync(throwingGetter).catch(quiet),
    SourceMap.mergeMapsAsync([small], { load: async () => small, maxDepth: 3 }).catch(quiet),
    SourceMap.mergeMapsAsync([large], { signal: controller.signal }).catch(quiet),
  ];
  controller.abort();
  return Promise.all(pending);
}

async function run(rounds) {
  let total = 0;
  for (let i = 0; i < rounds; i++) {
    total += round(i);
    if (asyncRounds && i % 4 === 0) await asyncRound();
  }
  return total;
}

function startWorker(rounds) {
  return new Worker(__filename, { workerData: { rounds } });
}

// A worker that is terminated while it works, then one that runs to the end.
async function workerPair(rounds) {
  const doomed = startWorker(rounds);
  await new Promise((resolve) => setTimeout(resolve, 20 + Math.floor(Math.random() * 30)));
  await doomed.terminate();
  const worker = startWorker(rounds);
  await new Promise((resolve, reject) => {
    worker.once('message', resolve);
    worker.once('error', reject);
  });
}

async function main() {
  if (!isMainThread) {
    parentPort.postMessage(await run(workerData.rounds));
    return;
  }
  const rounds = Number(process.argv[2] || 2000);
  const workers = Number(process.argv[3] || 2);
  const pairs = Array.from({ length: workers }, () => workerPair(rounds));
  await run(rounds);
  await Promise.all(pairs);
  process.stdout.write(JSON.stringify({ rounds }));
}

main();
