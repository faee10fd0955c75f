'use strict';
// Eight worker threads merging and encoding at once, with the main thread,
// get the results that one thread gets alone, each loads its own class that
// JavaScript cannot construct, and nothing crashes. A short run here;
// VORNIK_SOAK_SECONDS=30 (or scripts/soak.js) runs the long one.
const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const { Worker } = require('node:worker_threads');
const { runSoak } = require('../../tools/soak');
const { buildJobs } = require('../../tools/soak_jobs');
const { SourceMap } = require('../support/maps');
const { randomChain } = require('../../tools/random_chain');

const seconds = Number(process.env.VORNIK_SOAK_SECONDS || 3);

test('the soak jobs cover documents, externals and each kind of failure', () => {
  const outcomes = buildJobs().map((job) => {
    try {
      SourceMap.mergeMaps(job.texts);
      return 'merged';
    } catch (error) {
      return error.message.replace(/ at line .*/, '');
    }
  });
  const internal = '[Vornik-SourceMap] Internal SourceMap Error';
  assert.deepStrictEqual(outcomes.slice(-3), [
    `${internal}, input map 2: duplicate field \`mappings\``,
    internal,
    `${internal}, generated line 16777216 is beyond the limit of 16777216 lines`,
  ]);
  assert.ok(outcomes.slice(0, -3).every((outcome) => outcome === 'merged'));
});

test(`8 worker threads merging for ${seconds} s get the results of one thread`, { timeout: (seconds + 60) * 1000 }, async (t) => {
  const soak = await runSoak({ workers: 8, seconds });
  const runs = soak.workers.map((worker) => worker.runs);
  t.diagnostic(`${soak.seconds.toFixed(1)} s: worker runs ${runs.join(', ')} (${runs.reduce((a, b) => a + b)} `
    + `merges of ${soak.jobs} jobs), main thread ${soak.main.runs}`);
  for (const [w, worker] of soak.workers.entries()) {
    assert.deepStrictEqual(worker.mismatches, [], `worker ${w}`);
    assert.ok(worker.runs >= 1, `worker ${w} ran`);
    assert.strictEqual(worker.constructionsLetThrough, 0, `worker ${w}`);
  }
  assert.deepStrictEqual(soak.main.mismatches, []);
  assert.strictEqual(soak.main.constructionsLetThrough, 0);
});

// Terminates a worker that merges without end after `delayMs`, most likely in
// the middle of a merge or of an encoding.
async function terminateWhileMerging(delayMs) {
  const worker = new Worker(path.join(__dirname, '..', 'support', 'endless_merge_worker.js'));
  await new Promise((resolve, reject) => {
    worker.once('message', resolve);
    worker.once('error', reject);
  });
  await new Promise((resolve) => setTimeout(resolve, delayMs));
  await worker.terminate();
}

test('worker threads terminated while merging leave the process working', async () => {
  const chain = randomChain(7, { length: 3, lines: 3000 });
  const expected = SourceMap.mergeMaps(chain).toUrl();
  for (let round = 0; round < 8; round++) {
    await Promise.all([0, 1, 2].map((k) => terminateWhileMerging((round * 7 + k * 13) % 40)));
  }
  assert.strictEqual(SourceMap.mergeMaps(chain).toUrl(), expected);
});
