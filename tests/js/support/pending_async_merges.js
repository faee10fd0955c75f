'use strict';
// A process (or worker thread) that leaves async merges pending and then
// ends: `how` is one of
//   exit          process.exit(7) while merges run on the pool and one waits
//                 for a load that never settles
//   exit-in-load  process.exit(7) from inside a load
//   return        the script ends; the merges on the pool settle first, the
//                 one waiting for its load is dropped with the process
//   worker        a worker thread that does the same is terminated, at a
//                 delay of argv[3] ms; the process then merges again
// It prints {"settled":N} where it gets that far.
const { Worker, isMainThread, parentPort } = require('node:worker_threads');
const { SourceMap } = require('../../..');
const { randomChain } = require('../../tools/random_chain');

const chain = randomChain(61, { length: 3, lines: 12000, perLine: 14 });
const root = JSON.stringify({ version: 3, sources: ['a.js'], names: [], mappings: 'AAAA' });

function startMerges(onSettled) {
  for (let i = 0; i < 6; i++) SourceMap.mergeMapsAsync(chain).then(onSettled);
  SourceMap.mergeMapsAsync([root], { load: () => new Promise(() => {}) }).then(onSettled);
}

const how = process.argv[2];
if (!isMainThread) {
  startMerges(() => {});
  parentPort.postMessage('started');
} else if (how === 'worker') {
  const delay = Number(process.argv[3]);
  (async () => {
    const worker = new Worker(__filename, { argv: ['in-worker'] });
    await new Promise((resolve) => worker.once('message', resolve));
    await new Promise((resolve) => setTimeout(resolve, delay));
    await worker.terminate();
    const document = (await SourceMap.mergeMapsAsync(chain)).toString();
    process.stdout.write(JSON.stringify({ settled: document === SourceMap.mergeMaps(chain).toString() ? 1 : 0 }));
  })();
} else {
  let settled = 0;
  startMerges(() => { settled++; });
  process.on('exit', () => process.stdout.write(JSON.stringify({ settled })));
  if (how === 'exit') setImmediate(() => process.exit(7));
  if (how === 'exit-in-load') SourceMap.mergeMapsAsync([root], { load: () => process.exit(7) });
}
