'use strict';
// Makes 2,000 large documents in a loop that never collects by hand and keeps
// none of them: 1 MB of ASCII and 1 MB of UTF-16 text each time, 8 GB if no
// collection freed them. Prints {"growthMB":…}: how far the peak RSS rose
// above the start.
const { SourceMap } = require('../../..');
const { residentMark } = require('../../tools/resident');

const ascii = SourceMap.mergeMaps([JSON.stringify({ mappings: 'AAAA', sources: ['a.js'], sourcesContent: ['x'.repeat(1 << 20)] })]);
const wide = SourceMap.mergeMaps([JSON.stringify({ mappings: 'AAAA', sources: ['b.js'], sourcesContent: ['\u20ac'.repeat(1 << 19)] })]);
ascii.toString();
wide.toString();
const mark = residentMark();
let length = 0;
for (let i = 0; i < 2000; i++) length += ascii.toString().length + wide.toString().length;
process.stdout.write(JSON.stringify({ growthMB: Math.round(mark.growthMB()), length }));
