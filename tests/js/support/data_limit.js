'use strict';
// Data-size limits for child processes, on top of what this Node.js line
// takes before it runs any code: Node.js 24 and later reserve about 500 MB
// more data segments at start than 20 and 22, and a fixed limit that leaves
// room for the map on one line leaves Node.js no room to start on another.
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const RESIDENT = path.join(__dirname, '..', '..', 'tools', 'resident.js');

let baselineKB;

// VmData of a fresh process of this line, in kB (measured once).
function baselineDataKB() {
  if (baselineKB === undefined) {
    const run = spawnSync(process.execPath, ['-e',
      `process.stdout.write(String(require(${JSON.stringify(RESIDENT)}).statusKB('VmData')[0]))`],
    { encoding: 'utf8' });
    if (run.status !== 0) throw new Error(`cannot measure the data size of ${process.execPath}: ${run.stderr}`);
    baselineKB = Number(run.stdout);
  }
  return baselineKB;
}

// A `ulimit -d` value (kB) that leaves the child `budgetMB` above its start.
function dataLimitKB(budgetMB) {
  return baselineDataKB() + budgetMB * 1024;
}

module.exports = { dataLimitKB };
