'use strict';
// The add-on in worker threads: each loads its own class and merges on its own.
const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const { Worker } = require('node:worker_threads');
const { SourceMap } = require('./support/maps');
const { mergeJobs } = require('./support/merge_jobs');

function runWorker() {
  return new Promise((resolve, reject) => {
    const worker = new Worker(path.join(__dirname, 'support', 'merge_worker.js'));
    worker.once('message', resolve);
    worker.once('error', reject);
    worker.once('exit', (code) => { if (code !== 0) reject(new Error(`worker exited with ${code}`)); });
  });
}

test('merges in 4 worker threads at once equal those of the main thread', async () => {
  const expected = mergeJobs(SourceMap);
  const results = await Promise.all([runWorker(), runWorker(), runWorker(), runWorker()]);
  for (const result of results) {
    assert.strictEqual(result.constructionsLetThrough, 0);
    assert.strictEqual(result.documents.length, expected.documents.length);
    assert.deepStrictEqual(result.documents, expected.documents);
    assert.deepStrictEqual(result.urls, expected.urls);
  }
});
