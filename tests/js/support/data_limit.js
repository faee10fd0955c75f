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

// AddressSanitizer's shadow memory does not fit under a data-size limit.
const underSanitizer = /libasan/.test(process.env.LD_PRELOAD || '');

// Runs Node.js with `args` in a child process of its own, at most `budgetMB`
// of data above its start and `timeoutMs` long: a runaway ends there instead
// of taking the machine. spawnSync's result, with `signal` set when killed.
function spawnLimited(args, { budgetMB = 1024, timeoutMs = 60000, cwd, env, input } = {}) {
  const limit = underSanitizer ? '' : `ulimit -d ${dataLimitKB(budgetMB)} && `;
  return spawnSync('bash', ['-c', `${limit}exec "$0" "$@"`, process.execPath, ...args],
    { encoding: 'utf8', timeout: timeoutMs, cwd, env: env && { ...process.env, ...env }, input, maxBuffer: 1 << 24 });
}

// Why a case that caps its child with `ulimit -d` cannot run here, or false.
const noDataLimit = process.platform === 'win32'
  && 'the child\'s memory cap is bash\'s `ulimit -d`, which Windows has no counterpart of';

module.exports = { dataLimitKB, spawnLimited, underSanitizer, noDataLimit };
