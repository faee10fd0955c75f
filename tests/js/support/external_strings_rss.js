'use strict';
// Makes 2,000 large documents (500 for the WebAssembly build, which copies
// each out of its memory: still 2 GB) in a loop that never collects by hand
// and keeps none of them: 1 MB of ASCII and 1 MB of UTF-16 text each time,
// 8 GB if no collection freed them. With the argument "buffers", each is
// made by toBuffer instead, and a third document of 1.2 M characters with a
// few beyond Latin-1 (a rope of pieces that the host makes from the module's
// memory) by toString. Prints {"growthMB":…}: how far the peak RSS rose above
// the start, and the length of all documents.
const { SourceMap } = require('../../..');
const { residentMark } = require('../../tools/resident');
const { underWasm } = require('./build');

const documents = underWasm ? 500 : 2000;
const ascii = SourceMap.mergeMaps([JSON.stringify({ mappings: 'AAAA', sources: ['a.js'], sourcesContent: ['x'.repeat(1 << 20)] })]);
const wide = SourceMap.mergeMaps([JSON.stringify({ mappings: 'AAAA', sources: ['b.js'], sourcesContent: ['\u20ac'.repeat(1 << 19)] })]);
const sparse = SourceMap.mergeMaps([JSON.stringify({
  mappings: 'AAAA', sources: ['c.js'], sourcesContent: [`${'y'.repeat(600000)}\u2014${'z'.repeat(600000)}`],
})]);
const buffers = process.argv[2] === 'buffers';
const round = buffers
  ? () => ascii.toBuffer().length + wide.toBuffer().length + sparse.toString().length
  : () => ascii.toString().length + wide.toString().length;
round();
const mark = residentMark();
let length = 0;
for (let i = 0; i < documents; i++) length += round();
process.stdout.write(JSON.stringify({ growthMB: Math.round(mark.growthMB()), length, documents }));
