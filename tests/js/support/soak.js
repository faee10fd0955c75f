'use strict';
// The concurrency soak: `workers` worker threads run the soak jobs for
// `seconds` while the main thread does too, every result compared with the
// one the main thread got alone beforehand.
const path = require('node:path');
const { Worker } = require('node:worker_threads');
const { SourceMap } = require('../../..');
const { buildJobs, runJob, constructionLetThrough } = require('./soak_jobs');

function runWorker(workerData) {
  return new Promise((resolve, reject) => {
    const worker = new Worker(path.join(__dirname, 'soak_worker.js'), { workerData });
    worker.once('message', resolve);
    worker.once('error', reject);
    worker.once('exit', (code) => { if (code !== 0) reject(new Error(`worker exited with ${code}`)); });
  });
}

function nextTurn() {
  return new Promise((resolve) => setImmediate(resolve));
}

async function runSoak({ workers = 8, seconds = 3 } = {}) {
  const jobs = buildJobs();
  const expected = jobs.map((job) => runJob(SourceMap, job));
  const started = Date.now();
  const results = Promise.all(Array.from({ length: workers },
    (_, w) => runWorker({ expected, offset: w * 3, seconds })));
  let mainRuns = 0;
  const mainMismatches = [];
  let mainConstructions = 0;
  let done = false;
  results.finally(() => { done = true; });
  while (!done) {
    const index = mainRuns % jobs.length;
    if (runJob(SourceMap, jobs[index]) !== expected[index]) mainMismatches.push(index);
    if (constructionLetThrough(SourceMap)) mainConstructions++;
    mainRuns++;
    await nextTurn();  // lets the workers' messages in
  }
  return {
    jobs: jobs.length,
    seconds: (Date.now() - started) / 1000,
    workers: await results,
    main: { runs: mainRuns, mismatches: mainMismatches, constructionsLetThrough: mainConstructions },
  };
}

module.exports = { runSoak };
