'use strict';
// A process whose main thread never loads the package, while worker threads
// load it, merge on the pool and end: the process exits by itself, with the
// documents the main thread of this one gets. On Windows the host unloads an
// add-on as the last environment that loaded it ends, which is here only at
// the process's exit, after the pool's threads had run its code; the add-on
// pins itself when loaded so that this exit does not hang.
const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { SourceMap } = require('./support/maps');

const PACKAGE = path.resolve(__dirname, '..', '..');

// A chain of two maps of 450 and 330 kB: large enough that a merge reads
// and decodes on the pool, so that the pool's threads have started.
function largeChain() {
  const lines = 30000;
  const later = `AAAA,EAAE,IAAI;${'AACA,EAAE,IAAI;'.repeat(lines - 1)}`;
  const earlier = `AAAAA,CAAC;${'AACAA,CAAC;'.repeat(lines - 1)}`;
  return [
    JSON.stringify({ mappings: later, sources: ['mid.js'], names: [] }),
    JSON.stringify({ mappings: earlier, sources: ['/src/in.js'], sourcesContent: ['x'], names: ['a', 'b'] }),
  ];
}

// The child: `workers` threads, each loading the package and merging the
// chain `merges` times, each sending back the document's length and its
// start; the main thread only collects.
const CHILD = `
const { Worker } = require('node:worker_threads');
const [packagePath, workers, merges] = process.argv.slice(1);
${largeChain}
const body = \`
  const { parentPort, workerData } = require('node:worker_threads');
  const { SourceMap } = require(workerData.packagePath);
  let text = '';
  for (let i = 0; i < workerData.merges; i++) text = SourceMap.mergeMaps(workerData.chain).toString();
  parentPort.postMessage({ length: text.length, start: text.slice(0, 200) });
\`;
const chain = largeChain();
const results = [];
for (let w = 0; w < Number(workers); w++) {
  const worker = new Worker(body, { eval: true, workerData: { packagePath, chain, merges: Number(merges) } });
  worker.on('message', (result) => results.push(result));
  worker.on('error', (error) => { console.error(error); process.exitCode = 1; });
}
process.on('exit', () => {
  if (require.cache[require.resolve(packagePath)]) process.exitCode = 2;  // the main thread loaded it
  require('node:fs').writeSync(1, JSON.stringify(results));
});
`;

const CASES = [
  { name: 'one worker merging once', workers: 1, merges: 1 },
  { name: 'four workers merging three times each', workers: 4, merges: 3 },
];

for (const { name, workers, merges } of CASES) {
  test(`a process whose ${name} exits by itself with the documents of the main thread`, { timeout: 120000 }, () => {
    const expected = SourceMap.mergeMaps(largeChain()).toString();
    const run = spawnSync(process.execPath, ['-e', CHILD, PACKAGE, String(workers), String(merges)],
      { encoding: 'utf8', timeout: 90000, killSignal: 'SIGKILL' });
    assert.notStrictEqual(run.error?.code, 'ETIMEDOUT', 'the child did not exit within 90 s: it hangs');
    assert.ifError(run.error);
    assert.strictEqual(run.status, 0, `exit ${run.status ?? run.signal}: ${run.stderr}`);
    const results = JSON.parse(run.stdout);
    assert.strictEqual(results.length, workers);
    for (const result of results) assert.deepStrictEqual(result, { length: expected.length, start: expected.slice(0, 200) });
  });
}
