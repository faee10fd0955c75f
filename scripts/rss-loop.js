'use strict';
// Runs 100,000 mergeMaps + toString calls and prints the resident set size at
// intervals, to show that finalizers release every map (the RSS stays flat).
//   node scripts/rss-loop.js [iterations] [--sync]
// Restarts itself with --expose-gc when started without it.
//
// Node.js runs the finalizers of native objects on a later turn of the event
// loop, not inside the garbage collection that found the objects dead. So the
// loop lets the event loop turn every 1,000 calls, as a build tool does between
// its files. With --sync it never does: the collected objects' maps then wait
// for their finalizers until the loop ends, and the RSS grows with every call.
const { spawnSync } = require('node:child_process');

if (typeof global.gc !== 'function') {
  const run = spawnSync(process.execPath, ['--expose-gc', __filename, ...process.argv.slice(2)], { stdio: 'inherit' });
  process.exit(run.status ?? 1);
}

const { SourceMap } = require('..');

const args = process.argv.slice(2);
const sync = args.includes('--sync');
const iterations = Number(args.find((arg) => /^\d+$/.test(arg)) || 100000);
const report = Math.max(1, Math.floor(iterations / 10));

// Two chained maps of a few hundred segments, with contents.
const texts = [
  JSON.stringify({
    mappings: Array.from({ length: 200 }, () => 'AAAA,EAAE,EAAE').join(';'),
    sources: ['bundle.js'],
    names: [],
  }),
  JSON.stringify({
    mappings: Array.from({ length: 200 }, (_, i) => (i === 0 ? 'AAAAA' : 'AACAC')).join(';'),
    sources: ['src/a.js'],
    sourcesContent: ['export const a = 1;\n'.repeat(200)],
    names: Array.from({ length: 200 }, (_, i) => `name${i}`),
  }),
];

function megabytes(bytes) {
  return (bytes / (1024 * 1024)).toFixed(1);
}

function nextTurn() {
  return new Promise((resolve) => setImmediate(resolve));
}

async function main() {
  const started = Date.now();
  let documentBytes = 0;
  console.log(`${sync ? 'synchronous loop' : 'event loop turns every 1,000 calls'}`);
  console.log('iteration  rss_MB  heapUsed_MB');
  for (let i = 1; i <= iterations; i++) {
    const map = SourceMap.mergeMaps(texts);
    documentBytes += map.toString().length;
    if (!sync && i % 1000 === 0) await nextTurn();
    if (i % report === 0) {
      global.gc();
      if (!sync) await nextTurn();  // the finalizers of what gc() found dead
      const usage = process.memoryUsage();
      console.log(`${String(i).padStart(9)}  ${megabytes(usage.rss).padStart(6)}  ${megabytes(usage.heapUsed).padStart(11)}`);
    }
  }
  console.log(`${iterations} merges in ${((Date.now() - started) / 1000).toFixed(1)} s, `
    + `${megabytes(documentBytes)} MB of documents`);
}

main();
