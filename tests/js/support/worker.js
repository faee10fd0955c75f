'use strict';
// A worker thread that runs `source` (a script that requires the package
// from workerData.root and posts one message), for tests that compare its
// result with the main thread's.
const path = require('node:path');
const { Worker } = require('node:worker_threads');

// The message the worker posts, once it has exited; its error, if it throws.
async function workerResult(source, workerData) {
  const worker = new Worker(source, { eval: true, workerData: { root: path.join(__dirname, '..', '..', '..'), ...workerData } });
  const [result] = await Promise.all([
    new Promise((resolve, reject) => {
      worker.once('message', resolve);
      worker.once('error', reject);
    }),
    new Promise((resolve) => worker.once('exit', resolve)),
  ]);
  return result;
}

module.exports = { workerResult };
