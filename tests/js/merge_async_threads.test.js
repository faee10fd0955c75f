'use strict';
// mergeMapsAsync on worker threads and in environments that end with merges
// pending: the same documents on every thread, and an environment that
// exits, or a worker terminated, while its merges run on the pool or wait for
// a load, neither crashes nor hangs.
const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { Worker } = require('node:worker_threads');
const { SourceMap } = require('./support/maps');
const { randomChain } = require('../tools/random_chain');

const PENDING = path.join(__dirname, 'support', 'pending_async_merges.js');

function runPending(args) {
  const run = spawnSync(process.execPath, [PENDING, ...args], { encoding: 'utf8', timeout: 60000 });
  assert.strictEqual(run.signal, null, `${args}: killed by ${run.signal}; ${run.stderr.slice(0, 1000)}`);
  return { status: run.status, printed: run.stdout ? JSON.parse(run.stdout) : null, stderr: run.stderr };
}

test('worker threads and the main thread merging async at once get the documents of one thread', async () => {
  const chains = Array.from({ length: 12 }, (_, seed) => randomChain(seed + 200, { length: 1 + (seed % 3), lines: 400 }));
  const expected = chains.map((texts) => SourceMap.mergeMaps(texts).toString().length);
  const body = `
    const { parentPort, workerData } = require('node:worker_threads');
    const { SourceMap } = require(workerData.root);
    Promise.all(workerData.chains.map((texts) => SourceMap.mergeMapsAsync(texts)))
      .then((maps) => parentPort.postMessage(maps.map((m) => m.toString().length)));`;
  const workers = Array.from({ length: 4 }, () => new Promise((resolve, reject) => {
    const worker = new Worker(body, { eval: true, workerData: { root: path.join(__dirname, '..', '..'), chains } });
    worker.once('message', resolve);
    worker.once('error', reject);
  }));
  const main = Promise.all(chains.map(async (texts) => (await SourceMap.mergeMapsAsync(texts)).toString().length));
  for (const lengths of await Promise.all([main, ...workers])) assert.deepStrictEqual(lengths, expected);
});

test('a process that exits with async merges pending exits with its code', () => {
  for (const how of ['exit', 'exit-in-load']) {
    const { status, stderr } = runPending([how]);
    assert.strictEqual(status, 7, `${how}: ${stderr.slice(0, 1000)}`);
  }
});

test('a script that ends with async merges pending ends once those on the pool settled', () => {
  const { status, printed, stderr } = runPending(['return']);
  assert.strictEqual(status, 0, stderr.slice(0, 1000));
  // The merge waiting for a load that never settles keeps nothing alive.
  assert.deepStrictEqual(printed, { settled: 6 });
});

test('worker threads terminated with async merges pending leave the process working', () => {
  for (const delay of [0, 1, 3, 8, 20]) {
    const { status, printed, stderr } = runPending(['worker', String(delay)]);
    assert.strictEqual(status, 0, `${delay} ms: ${stderr.slice(0, 1000)}`);
    assert.deepStrictEqual(printed, { settled: 1 }, `${delay} ms`);
  }
});
