'use strict';
// Async merges of a chain of about 8 MB, aborted at each phase in turn (while
// the texts are copied, while the pool has the merge, while load's promises
// are pending, between a tree's levels) and some run to their end and
// dropped, 240 in all: prints {"growthMB":…} (the peak RSS above the start),
// with --expose-gc; under WebAssembly also the bytes the module's allocator
// holds before and after ({"heapBefore":…,"heapAfter":…}), from an instance
// of its own.
const { peakResidentMB, residentMB } = require('../../tools/resident');
const { underWasm } = require('./build');

function addon() {
  if (!underWasm) return { SourceMap: require('../../..').SourceMap, heapBytes: null };
  const { loadWasmAddon } = require('../../../lib/wasm/node');
  const { defineMergeMapsAsync } = require('../../../lib/merge_async');
  const loaded = loadWasmAddon();
  return { SourceMap: defineMergeMapsAsync(loaded.addon).SourceMap, heapBytes: loaded.heapBytes };
}

const { SourceMap, heapBytes } = addon();
const content = 'x'.repeat(3 << 20);
const map = (sources, extra = {}) => JSON.stringify({ version: 3, sources, names: [], mappings: 'AAAA;AACA', ...extra });
const texts = [map(['mid.js']), map(['a.js'], { sourcesContent: [content] }), map(['b.js'], { sourcesContent: [`${content}é`] })];
const loaded = map(['a.ts'], { sourcesContent: [content] });
const nextTurn = () => new Promise((resolve) => setImmediate(resolve));

// [how the merge is aborted: after the call, or from its load]
const PHASES = [
  ['copies', () => ({}), (abort) => setImmediate(abort)],
  ['pool', () => ({}), (abort) => abort()],
  ['pending loads', (abort) => ({ load: () => { setImmediate(abort); return new Promise(() => {}); } })],
  ['between levels', (abort) => ({ load: (s, { depth }) => { if (depth > 0) abort(); return depth === 0 ? loaded : null; } })],
  ['none', () => ({ load: (s, { depth }) => (depth === 0 ? loaded : null) })],
];

// One merge, aborted as `phase` says; true when it merged. A function of
// its own, so that no variable of the loop keeps its result alive.
async function mergeOnce([, options, after]) {
  const controller = new AbortController();
  const abort = () => controller.abort();
  const merging = SourceMap.mergeMapsAsync(texts, { ...options(abort), signal: controller.signal });
  after?.(abort);
  return merging.then(() => true, (error) => {
    if (error.name !== 'AbortError') throw error;
    return false;
  });
}

async function main() {
  globalThis.gc();
  await nextTurn();
  const heapBefore = heapBytes?.();
  const startMB = residentMB();
  let done = 0;
  for (let i = 0; i < 240; i++) {
    if (await mergeOnce(PHASES[i % PHASES.length])) done++;
    if (i % 10 === 0) globalThis.gc();
  }
  // The finalizers of the last objects run on later turns.
  for (let i = 0; i < 4; i++) {
    globalThis.gc();
    await nextTurn();
  }
  process.stdout.write(JSON.stringify({ growthMB: peakResidentMB() - startMB, done, heapBefore, heapAfter: heapBytes?.() }));
}

main();
