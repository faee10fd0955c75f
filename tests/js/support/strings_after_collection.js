'use strict';
// Run with --expose-gc: large documents stay intact after the maps they came
// from are collected and other documents have taken the freed memory.
// Prints {"intact":…}.
const { SourceMap } = require('../../..');

const content = (i) => `line ${i} caf\u00e9 \u20ac "q"\n`.repeat(8000);
const input = (i) => JSON.stringify({ mappings: 'AAAA', sources: [`${i}.js`], sourcesContent: [content(i)] });
const ascii = (i) => JSON.stringify({ mappings: 'AAAA', sources: [`${i}.js`], sourcesContent: ['x'.repeat(100000 + i)] });

async function main() {
  const kept = [];
  for (let i = 0; i < 20; i++) {
    kept.push([i, SourceMap.mergeMaps([input(i)]).toString(), SourceMap.mergeMaps([ascii(i)]).toString()]);
  }
  for (let round = 0; round < 3; round++) {
    global.gc();
    await new Promise((resolve) => setImmediate(resolve));
    for (let i = 0; i < 40; i++) SourceMap.mergeMaps([input(100 + i)]).toString();
  }
  const intact = kept.every(([i, text, plain]) =>
    JSON.parse(text).sourcesContent[0] === content(i) && JSON.parse(plain).sourcesContent[0].length === 100000 + i);
  process.stdout.write(JSON.stringify({ intact }));
}

main();
