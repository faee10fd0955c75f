'use strict';
// Worker threads that make large documents (strings of the module's memory
// lent to the host, as ASCII and as a rope, and Buffers) without pause, each
// terminated after a few milliseconds, most often in the middle of one. The
// main thread holds the add-on too. Prints {"terminated":…} if the process
// lives through it.
const { Worker, isMainThread } = require('node:worker_threads');

const root = '../../..';
if (!isMainThread) {
  const { SourceMap } = require(root);
  const maps = [
    'x'.repeat(1100000),
    `${'y'.repeat(550000)}\u2014${'z'.repeat(550000)}`,
  ].map((content) => SourceMap.mergeMaps([JSON.stringify({ mappings: 'AAAA', sources: ['a.js'], sourcesContent: [content] })]));
  for (let i = 0; ; i++) {
    const map = maps[i % 2];
    if (i % 3 === 2) map.toBuffer();
    else map.toString();
  }
} else {
  require(root);
  const rounds = Number(process.argv[2] || 20);
  (async () => {
    for (let r = 0; r < rounds; r++) {
      const worker = new Worker(__filename);
      await new Promise((resolve) => setTimeout(resolve, 20 + Math.floor(Math.random() * 30)));
      await worker.terminate();
    }
    process.stdout.write(JSON.stringify({ terminated: rounds }));
  })();
}
