'use strict';
// Makes 2,000 large documents (500 for the WebAssembly build, which copies
// each out of its memory: still 2 GB) in a loop that never collects by hand
// and keeps none of them: 1 MB of ASCII and 1 MB of UTF-16 text each time,
// 8 GB if no collection freed them. Prints {"growthMB":…}: how far the peak
// RSS rose above the start, and the length of all documents.
const { SourceMap } = require('../../..');
const { residentMark } = require('../../tools/resident');
const { underWasm } = require('./build');

const documents = underWasm ? 500 : 2000;
const ascii = SourceMap.mergeMaps([JSON.stringify({ mappings: 'AAAA', sources: ['a.js'], sourcesContent: ['x'.repeat(1 << 20)] })]);
const wide = SourceMap.mergeMaps([JSON.stringify({ mappings: 'AAAA', sources: ['b.js'], sourcesContent: ['\u20ac'.repeat(1 << 19)] })]);
ascii.toString();
wide.toString();
const mark = residentMark();
let length = 0;
for (let i = 0; i < documents; i++) length += ascii.toString().length + wide.toString().length;
process.stdout.write(JSON.stringify({ growthMB: Math.round(mark.growthMB()), length, documents }));
