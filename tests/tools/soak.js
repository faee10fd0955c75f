'use strict';
// The concurrency soak: `workers` worker threads run the soak jobs (of
// `kind`, see soak_jobs.js) for `seconds` while the main thread does too,
// with mergeMaps and mergeMapsAsync in turn, every result compared with the
// one the main thread got alone beforehand.
// With `onSample`, the RSS of the process is handed to it at the start and
// every `sampleSeconds`, as { seconds, rssMB }.
const path = require('node:path');
const { Worker } = require('node:worker_threads');
const { SourceMap } = require('../..');
const { buildJobs, runJob, runJobAsync, constructionLetThrough } = require('./soak_jobs');
const { residentMB } = require('./resident');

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

async function runSoak({ workers = 8, seconds = 3, kind = 'random', sampleSeconds = 10, onSample } = {}) {
  const jobs = buildJobs(kind);
  const expected = jobs.map((job) => runJob(SourceMap, job));
  const started = Date.now();
  const sample = () => onSample?.({ seconds: (Date.now() - started) / 1000, rssMB: residentMB() });
  sample();
  const sampler = onSample ? setInterval(sample, sampleSeconds * 1000) : null;
  const results = Promise.all(Array.from({ length: workers },
    (_, w) => runWorker({ expected, offset: w * 3, seconds, kind })));
  let mainRuns = 0;
  const mainMismatches = [];
  let mainConstructions = 0;
  let done = false;
  results.finally(() => { done = true; });
  while (!done) {
    const index = mainRuns % jobs.length;
    // Every third run is an async merge of this job and the seven after it at once.
    if (mainRuns % 3 === 2) {
      const batch = Array.from({ length: 8 }, (_, k) => (index + k) % jobs.length);
      const digests = await Promise.all(batch.map((k) => runJobAsync(SourceMap, jobs[k])));
      digests.forEach((digest, k) => { if (digest !== expected[batch[k]]) mainMismatches.push(batch[k]); });
    } else if (runJob(SourceMap, jobs[index]) !== expected[index]) {
      mainMismatches.push(index);
    }
    if (constructionLetThrough(SourceMap)) mainConstructions++;
    mainRuns++;
    await nextTurn();  // lets the workers' messages and the sampler in
  }
  if (sampler) {
    clearInterval(sampler);
    sample();
  }
  return {
    jobs: jobs.length,
    seconds: (Date.now() - started) / 1000,
    workers: await results,
    main: { runs: mainRuns, mismatches: mainMismatches, constructionsLetThrough: mainConstructions },
  };
}

module.exports = { runSoak };
