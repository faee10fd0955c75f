'use strict';
// Hostile inputs end in the documented outcome, in a child process of their
// own under a data-size limit and a time limit, and the module goes on
// working afterwards. Each case prints its time and peak RSS. Cases that need
// several GB run only with VORNIK_HOSTILE_HEAVY=1.
const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { cases } = require('../support/hostile_cases');
const { SourceMap, twoSourcesMap } = require('../support/maps');
const { dataLimitKB } = require('../support/data_limit');

const runner = path.join(__dirname, '..', 'support', 'run_hostile_case.js');
const timeLimitMs = 120000;  // a hang, not a slow machine, should reach it
const afterwards = SourceMap.mergeMaps([twoSourcesMap]).toString();
const heavy = process.env.VORNIK_HOSTILE_HEAVY === '1';

// AddressSanitizer's shadow memory does not fit under a data-size limit.
const underSanitizer = /libasan/.test(process.env.LD_PRELOAD || '');

function runCase(index, limitMB, timeout) {
  const limit = underSanitizer ? '' : `ulimit -d ${dataLimitKB(limitMB)} && `;
  const run = spawnSync('bash', ['-c', `${limit}exec "$0" "$1" "$2"`,
    process.execPath, runner, String(index)], { encoding: 'utf8', timeout, maxBuffer: 1 << 20 });
  assert.strictEqual(run.signal, null, `killed by ${run.signal}: ${run.stderr}`);
  assert.strictEqual(run.status, 0, run.stderr);
  return JSON.parse(run.stdout);
}

for (const [index, hostile] of cases.entries()) {
  const skip = hostile.heavy && !heavy ? 'needs several GB: set VORNIK_HOSTILE_HEAVY=1' : false;
  test(`mergeMaps given ${hostile.name}`, { skip }, (t) => {
    const limitMB = hostile.limitMB ?? 1024;
    const report = runCase(index, limitMB, hostile.timeLimitMs ?? timeLimitMs);
    t.diagnostic(`${report.ms} ms, peak RSS ${report.peakRssMB} MB (${report.inputRssMB} MB after building `
      + `the input; limit ${limitMB} MB above the start of Node.js)`);
    if (hostile.error) {
      assert.deepStrictEqual(report.error, hostile.error);
    } else if (hostile.rethrows !== undefined) {
      assert.strictEqual(report.rethrown, true, `threw ${report.thrown}`);
    } else {
      assert.strictEqual(report.documentMatches, true, report.documentStart);
    }
    assert.strictEqual(report.afterwards, afterwards);
  });
}
