'use strict';
// A worker thread that merges and encodes without end, keeping the last
// objects and handles alive, until it is terminated. Posts 'ready' once the
// add-on is loaded.
const { parentPort } = require('node:worker_threads');
const { SourceMap } = require('../../..');
const { randomChain } = require('../../tools/random_chain');

const chain = randomChain(7, { length: 3, lines: 3000 });
parentPort.postMessage('ready');
const kept = [];
for (;;) {
  const map = SourceMap.mergeMaps(chain);
  kept.push(map.toExternalSourcemap(), map);
  if (kept.length > 40) kept.splice(0, 2);
  map.toUrl();
}
