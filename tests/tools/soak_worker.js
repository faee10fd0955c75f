'use strict';
// A worker thread of the concurrency soak: runs the jobs round and round,
// starting at its own offset, until the time is up, and posts how many it ran,
// which gave a result other than the one expected, and how many constructions
// from JavaScript were let through; every other run merges with
// mergeMapsAsync. It lets its event loop
// turn every 50 runs, as a build tool does between files, so that the
// finalizers of collected objects release their maps.
const { parentPort, workerData } = require('node:worker_threads');
const { SourceMap } = require('../..');
const { buildJobs, runJob, runJobAsync, constructionLetThrough } = require('./soak_jobs');

const nextTurn = () => new Promise((resolve) => setImmediate(resolve));

async function main() {
  const { expected, offset, seconds, kind } = workerData;
  const jobs = buildJobs(kind);
  const until = Date.now() + seconds * 1000;
  let runs = 0;
  const mismatches = [];
  let constructionsLetThrough = 0;
  for (let i = offset; Date.now() < until; i++) {
    const index = i % jobs.length;
    // Every other run is an async merge, several of them pending at once.
    const digest = i % 2 === 1 ? await runJobAsync(SourceMap, jobs[index]) : runJob(SourceMap, jobs[index]);
    if (digest !== expected[index]) mismatches.push(index);
    if (constructionLetThrough(SourceMap)) constructionsLetThrough++;
    runs++;
    if (runs % 50 === 0) await nextTurn();
  }
  parentPort.postMessage({ runs, mismatches, constructionsLetThrough });
}

main();
