'use strict';
// Run with --expose-gc: merges a chain with 256 KB of source content 3,000
// times in a loop that never lets the event loop turn, collecting every 100
// merges. Prints {"growthMB":…}: how far the peak RSS rose above the start.
const { SourceMap } = require('../../..');
const { residentMark } = require('../../tools/resident');

const texts = [
  JSON.stringify({ mappings: Array.from({ length: 200 }, () => 'AAAA,EAAE').join(';'), sources: ['bundle.js'] }),
  JSON.stringify({
    mappings: Array.from({ length: 200 }, (_, i) => (i === 0 ? 'AAAA' : 'AACA')).join(';'),
    sources: ['src/a.js'],
    sourcesContent: ['x'.repeat(256 * 1024)],
  }),
];
SourceMap.mergeMaps(texts).toString();
global.gc();
const mark = residentMark();
for (let i = 1; i <= 3000; i++) {
  SourceMap.mergeMaps(texts).toString();
  if (i % 100 === 0) global.gc();
}
process.stdout.write(JSON.stringify({ growthMB: Math.round(mark.growthMB()) }));
