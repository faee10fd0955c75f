'use strict';
// Merges a map of 2.1 million segments 150 times and keeps none of the
// results, with no collection asked for: only what the add-on reports to the
// host's collector makes it run. The WebAssembly build merges a quarter of
// that map, which is four times slower there: unreported, 150 of them still
// hold 1.6 GB. Prints {"peakMB":…}, the peak RSS of the
// process (its worker threads included).
//   node unforced_gc_rss.js WORK YIELD [WORKERS]
//   WORK     drop: the result is dropped at once; documents: toString and
//            toExternalSourcemap (and a copy from the handle) on each result
//   YIELD    yield: a turn of the event loop after every merge; loop: none
//   WORKERS  run the loop on this many worker threads at once instead
const { Worker, isMainThread, workerData, parentPort } = require('node:worker_threads');
const { SourceMap } = require('../../..');
const { peakResidentMB } = require('../../tools/resident');
const { underWasm } = require('./build');

if (typeof globalThis.gc !== 'undefined') throw new Error('run without --expose-gc: no collection is forced here');

const line = Array(20).fill('CAAC').join(',');
const text = JSON.stringify({ mappings: Array(underWasm ? 25000 : 100000).fill(`AAAA,${line}`).join(';'), sources: ['a.js'], names: [] });
const nextTurn = () => new Promise((resolve) => setImmediate(resolve));

async function loop(work, turn) {
  let length = 0;
  for (let i = 1; i <= 150; i++) {
    const map = SourceMap.mergeMaps([text]);
    if (work === 'documents') {
      length += map.toString().length;
      length += SourceMap.newFromExternalSourcemap(map.toExternalSourcemap()).toUrl().length;
    }
    if (turn === 'yield') await nextTurn();
  }
  return length;
}

function runWorker(data) {
  return new Promise((resolve, reject) => {
    const worker = new Worker(__filename, { workerData: data });
    worker.once('message', resolve);
    worker.once('error', reject);
  });
}

async function main() {
  if (!isMainThread) {
    parentPort.postMessage(await loop(workerData.work, workerData.turn));
    return;
  }
  const [work, turn, workers] = process.argv.slice(2);
  const lengths = workers
    ? await Promise.all(Array.from({ length: Number(workers) }, () => runWorker({ work, turn })))
    : [await loop(work, turn)];
  const peakMB = Math.round(peakResidentMB());
  process.stdout.write(JSON.stringify({ peakMB, lengths }));
}

main();
