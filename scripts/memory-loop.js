'use strict';
// A long loop of merges, to see whether the resident set stays bounded.
//   node scripts/memory-loop.js                 every combination below, one child each, as a table
//   node scripts/memory-loop.js [options]       one loop, printing the RSS as it goes
// Options:
//   --iterations=N    merges (default 100000)
//   --gc              call global.gc() every 1,000 merges (restarts with --expose-gc)
//   --yield           let the event loop turn every 1,000 merges (setImmediate)
//   --no-string       merge only, no toString()
//   --content-kb=K    size of the source content of the chain's first map (default 4)
//
// The module's finalizers run inside the collection that finds their objects
// dead, so a loop that never yields gets its memory back at each collection;
// without --gc and --no-string, collections are rare because the engine does
// not know the size of the native maps.
const { spawnSync } = require('node:child_process');
const { residentMB, peakResidentMB } = require('../tests/tools/resident');

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const found = args.find((arg) => arg.startsWith(`--${name}=`));
  return found ? Number(found.split('=')[1]) : fallback;
};
const flag = (name) => args.includes(`--${name}`);

function chainTexts(contentKb) {
  return [
    JSON.stringify({
      mappings: Array.from({ length: 200 }, () => 'AAAA,EAAE,EAAE').join(';'), sources: ['bundle.js'], names: [],
    }),
    JSON.stringify({
      mappings: Array.from({ length: 200 }, (_, i) => (i === 0 ? 'AAAAA' : 'AACAC')).join(';'),
      sources: ['src/a.js'],
      sourcesContent: ['x'.repeat(contentKb * 1024)],
      names: Array.from({ length: 200 }, (_, i) => `name${i}`),
    }),
  ];
}

async function loop() {
  const { SourceMap } = require('..');
  const iterations = option('iterations', 100000);
  const useGc = flag('gc');
  const yielding = flag('yield');
  const toString = !flag('no-string');
  const texts = chainTexts(option('content-kb', 4));
  const report = Math.max(1000, Math.floor(iterations / 10));
  const nextTurn = () => new Promise((resolve) => setImmediate(resolve));
  const samples = [];
  const started = Date.now();
  for (let i = 1; i <= iterations; i++) {
    const map = SourceMap.mergeMaps(texts);
    if (toString) map.toString();
    if (i % 1000 === 0) {
      if (useGc) global.gc();
      if (yielding) await nextTurn();
    }
    if (i % report === 0) samples.push({ i, rssMB: residentMB() });
  }
  const result = {
    seconds: (Date.now() - started) / 1000,
    samples,
    peakMB: peakResidentMB(),
  };
  // After the loop: one more turn lets the pending finalizers run.
  await nextTurn();
  if (useGc) global.gc();
  await nextTurn();
  result.afterMB = residentMB();
  return result;
}

function printLoop(result) {
  console.log('iteration  rss_MB');
  for (const { i, rssMB } of result.samples) console.log(`${String(i).padStart(9)}  ${rssMB.toFixed(1).padStart(6)}`);
  console.log(`${result.seconds.toFixed(1)} s, peak RSS ${result.peakMB.toFixed(1)} MB, `
    + `${result.afterMB.toFixed(1)} MB once the loop has ended and the event loop turned`);
}

function matrix() {
  const iterations = option('iterations', 100000);
  const contentKb = option('content-kb', 4);
  console.log(`${iterations} merges of a two-map chain (${contentKb} KB of source content), RSS in MB`);
  console.log('gc   yield  toString   first  last(at end)  peak   after  seconds');
  for (const toString of [true, false]) {
    for (const useGc of [false, true]) {
      for (const yielding of [false, true]) {
        const childArgs = [`--iterations=${iterations}`, `--content-kb=${contentKb}`, '--json'];
        if (useGc) childArgs.push('--gc');
        if (yielding) childArgs.push('--yield');
        if (!toString) childArgs.push('--no-string');
        const run = spawnSync(process.execPath, [...(useGc ? ['--expose-gc'] : []), __filename, ...childArgs],
          { encoding: 'utf8' });
        if (run.status !== 0) {
          console.log(`${useGc ? 'yes' : 'no '}  ${yielding ? 'yes' : 'no '}    failed: ${run.stderr.split('\n')[0]}`);
          continue;
        }
        const r = JSON.parse(run.stdout);
        const first = r.samples[0].rssMB;
        const last = r.samples[r.samples.length - 1].rssMB;
        console.log(`${useGc ? 'yes' : 'no '}  ${yielding ? 'yes' : 'no '}    ${toString ? 'yes' : 'no '}     `
          + `${first.toFixed(0).padStart(6)}  ${last.toFixed(0).padStart(12)}  ${r.peakMB.toFixed(0).padStart(5)}  `
          + `${r.afterMB.toFixed(0).padStart(6)}  ${r.seconds.toFixed(1).padStart(7)}`);
      }
    }
  }
}

async function main() {
  const single = args.some((arg) => ['--gc', '--yield', '--no-string', '--json'].includes(arg));
  if (!single) {
    matrix();
    return;
  }
  if (flag('gc') && typeof global.gc !== 'function') {
    const run = spawnSync(process.execPath, ['--expose-gc', __filename, ...args], { stdio: 'inherit' });
    process.exit(run.status ?? 1);
  }
  const result = await loop();
  if (flag('json')) process.stdout.write(JSON.stringify(result));
  else printLoop(result);
}

main();
