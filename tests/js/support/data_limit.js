'use strict';
// Data-size limits (ulimit -d) counted from what this Node.js binary maps at
// start. Node 24 and later map V8's code range (about 510 MB) writable at
// start, and a private writable mapping counts as data, so a fixed limit that
// leaves Node 20 plenty would leave a later line almost nothing.
const { spawnSync } = require('node:child_process');

let startKB;

// The limit in KB that leaves a child `headroomMB` of data above that start.
function dataLimitKB(headroomMB) {
  if (startKB === undefined) {
    const run = spawnSync(process.execPath,
      ['-p', "/^VmData:\\s*(\\d+) kB$/m.exec(require('fs').readFileSync('/proc/self/status', 'utf8'))[1]"],
      { encoding: 'utf8' });
    startKB = Number(run.stdout);
    if (run.status !== 0 || !Number.isSafeInteger(startKB)) {
      throw new Error(`could not read the data size of a bare Node.js: ${run.stderr}`);
    }
  }
  return startKB + headroomMB * 1024;
}

module.exports = { dataLimitKB };
