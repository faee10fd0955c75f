'use strict';
// Runs one hostile case (by its index in hostile_cases.js) and prints, as one
// JSON line, how the call ended, how long it took, the process's peak RSS, and
// whether a small merge still works afterwards.
//   node run_hostile_case.js INDEX
const { SourceMap } = require('../../..');
const { cases } = require('./hostile_cases');
const { twoSourcesMap } = require('./maps');
const { peakResidentMB } = require('../../tools/resident');

const hostile = cases[Number(process.argv[2])];

const args = hostile.args(SourceMap);
const inputRssMB = Math.round(peakResidentMB());
const started = process.hrtime.bigint();
let outcome;
try {
  const map = SourceMap.mergeMaps(...args);
  const document = hostile.use ? hostile.use(map) : map.toString();
  outcome = { returned: true, document };
} catch (thrown) {
  outcome = { returned: false, thrown };
}
const ms = Number(process.hrtime.bigint() - started) / 1e6;
const peakRssMB = Math.round(peakResidentMB());
args.length = 0;

const report = { ms: Math.round(ms), inputRssMB, peakRssMB };
if (outcome.returned) {
  report.documentMatches = hostile.document !== undefined && outcome.document === hostile.document();
  report.documentLength = outcome.document.length;
  if (!report.documentMatches) report.documentStart = outcome.document.slice(0, 300);
} else if (hostile.rethrows !== undefined) {
  report.rethrown = outcome.thrown === hostile.rethrows;
  if (!report.rethrown) report.thrown = String(outcome.thrown);
} else {
  const { thrown } = outcome;
  report.error = thrown instanceof Error ? { code: thrown.code, message: thrown.message } : { value: String(thrown) };
}
outcome = null; // eslint-disable-line no-useless-assignment -- lets the collector take the input before the check
report.afterwards = SourceMap.mergeMaps([twoSourcesMap]).toString();
process.stdout.write(`${JSON.stringify(report)}\n`);
