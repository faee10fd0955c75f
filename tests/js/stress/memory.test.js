'use strict';
// Native memory comes back after each garbage collection, also in a loop that
// never yields to the event loop (a build tool merging file after file), and
// the collector runs unasked because each object reports what it holds.
const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { underWasm, finalizersWaitForTheEventLoop } = require('../support/build');
const { dataLimitKB, noDataLimit } = require('../support/data_limit');

// AddressSanitizer's shadow memory does not fit under a data-size limit.
const underSanitizer = /libasan/.test(process.env.LD_PRELOAD || '');

// Runs support/<name> in a child with `args` (node's flags first) and returns
// what it printed, parsed. Under AddressSanitizer freed memory waits in a
// quarantine; the child keeps it small.
function runChild(name, args, nodeFlags = []) {
  const asan = [process.env.ASAN_OPTIONS, 'quarantine_size_mb=8'].filter(Boolean).join(':');
  const run = spawnSync(process.execPath, [...nodeFlags, path.join(__dirname, '..', 'support', name), ...args],
    { encoding: 'utf8', env: { ...process.env, ASAN_OPTIONS: asan } });
  assert.strictEqual(run.status, 0, run.stderr);
  return JSON.parse(run.stdout);
}

test('a synchronous loop of merges releases each collected map', { skip: finalizersWaitForTheEventLoop }, () => {
  // Holding every map until the loop ends would keep 3,000 × 256 KB of content.
  const { growthMB } = runChild('sync_loop_rss.js', [], ['--expose-gc']);
  assert.ok(growthMB < 200, `peak RSS grew by ${growthMB} MB`);
});

// The same 10,000 maps, each naming the next one's source, given as texts or
// through load from the top: each loaded map's merged form, which lists the
// sources of every map below it, goes once the map above it is merged, where
// holding them all took memory quadratic in the depth (2.97 GB). The children
// run under a data-size limit of 1 GB and a time limit. AddressSanitizer's
// allocator keeps what the merge frees (tables of every size up to the
// depth), so there the peak says nothing of the merge.
const keepsFreedMemory = underSanitizer ? 'AddressSanitizer keeps freed memory in its own pools' : false;
test('a chain of 10,000 maps through load peaks within twice the same maps given as texts', { skip: keepsFreedMemory || noDataLimit }, () => {
  const run = (mode) => {
    const child = spawnSync('bash', ['-c', `ulimit -d ${dataLimitKB(1024)} && exec "$0" "$1" "$2" "$3"`,
      process.execPath, path.join(__dirname, '..', 'support', 'deep_tree_rss.js'), mode, '10000'],
    { encoding: 'utf8', timeout: 60000 });
    assert.strictEqual(child.signal, null, `${mode}: killed by ${child.signal}`);
    assert.strictEqual(child.status, 0, `${mode}: ${child.stderr.slice(0, 500)}`);
    return JSON.parse(child.stdout);
  };
  const texts = run('texts');
  const loaded = run('load');
  assert.strictEqual(loaded.sources, texts.sources);
  assert.ok(loaded.growthMB <= 2 * texts.growthMB,
    `peak RSS grew by ${loaded.growthMB} MB through load, ${texts.growthMB} MB given as texts`);
});

// 192 of the 240 merges are aborted, each holding copies of 6 MB of texts
// and more as it goes: were any of it kept, the peak would pass a gigabyte.
// The WebAssembly build's allocator gives back to the byte what it held.
test('async merges aborted at each phase free all they held', () => {
  const { growthMB, done, heapBefore, heapAfter } = runChild('aborted_merges_rss.js', [], ['--expose-gc']);
  assert.strictEqual(done, 48);
  if (underWasm) assert.strictEqual(heapAfter, heapBefore);
  assert.ok(growthMB < 300, `peak RSS grew by ${growthMB} MB`);
});

test('large documents handed to JavaScript are counted, so that collections free them unasked', () => {
  // 2,000 documents of 1 MB and 1 M UTF-16 units each would hold 6 GB;
  // 2,000 Buffers of 1 MB and 1.5 MB and ropes of 1.2 M characters, 7.4 GB.
  for (const mode of ['strings', 'buffers']) {
    const { growthMB, length, documents } = runChild('external_strings_rss.js', [mode]);
    assert.ok(length > documents * ((1 << 20) + (1 << 19)), mode);
    assert.ok(growthMB < 600, `${mode}: peak RSS grew by ${growthMB} MB`);
  }
});

// The host's collector sees only small objects unless the add-on reports what
// each holds: without that, 150 merges of a map of 2.1 million segments held
// 6.3 GB, and four worker threads four times as much. No run forces a
// collection. Each worker thread has a collector of its own, which lets a
// few dropped objects of its own wait for it (one thread peaks at 320-390 MB,
// four at 1.0-1.2 GB on Node.js 20 to 26), so four threads get four times the room.
// A WebAssembly instance's memory never shrinks, so each worker's instance keeps
// its highest mark (four peak at 1.4-1.8 GB, unreported they would hold 6.4 GB).
const WORKERS_LIMIT_MB = 4 * (underWasm ? 600 : 400);
const unforcedRuns = [
  { work: 'drop', turn: 'loop', limitMB: 600 },
  { work: 'drop', turn: 'yield', limitMB: 600 },
  { work: 'documents', turn: 'loop', limitMB: 600 },
  { work: 'documents', turn: 'yield', limitMB: 600 },
  { work: 'drop', turn: 'loop', workers: 4, limitMB: WORKERS_LIMIT_MB },
  { work: 'documents', turn: 'yield', workers: 4, limitMB: WORKERS_LIMIT_MB },
];

for (const { work, turn, workers, limitMB } of unforcedRuns) {
  const label = `${work === 'drop' ? 'results dropped' : 'toString and toExternalSourcemap on each result'}, `
    + `${turn === 'yield' ? 'a turn of the event loop after each merge' : 'no turn of the event loop'}`
    + `${workers ? `, on ${workers} worker threads at once` : ''}`;
  const skip = turn === 'loop' && finalizersWaitForTheEventLoop;
  test(`without a forced collection: ${label}: the peak RSS stays under ${limitMB} MB`, { skip }, () => {
    const { peakMB, lengths } = runChild('unforced_gc_rss.js', [work, turn, ...(workers ? [String(workers)] : [])]);
    assert.strictEqual(lengths.length, workers || 1);
    assert.ok(peakMB < limitMB, `peak RSS ${peakMB} MB`);
  });
}
