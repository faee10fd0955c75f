'use strict';
// No C++ exception leaves a member: running out of memory is a thrown Error.
const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { SourceMap, twoSourcesMap } = require('../support/maps');
const { dataLimitKB } = require('../support/data_limit');

test('a merge that runs out of memory throws a GenericFailure, an async one rejects with it, and the module goes on working', () => {
  const script = path.join(__dirname, '..', 'support', 'out_of_memory.js');
  // 110 MB of data segments above the start of Node.js: enough to run the
  // script, too little for the map.
  const run = spawnSync('bash', ['-c', `ulimit -d ${dataLimitKB(110)} && exec "$0" "$1"`, process.execPath, script],
    { encoding: 'utf8' });
  assert.strictEqual(run.status, 0, run.stderr);
  const result = JSON.parse(run.stdout);
  const outOfMemory = { code: 'GenericFailure', message: '[Vornik-SourceMap] Internal SourceMap Error, out of memory' };
  assert.deepStrictEqual(result.error, outOfMemory);
  assert.deepStrictEqual(result.asyncError, outOfMemory);
  assert.strictEqual(result.afterwards, SourceMap.mergeMaps([twoSourcesMap]).toString());
  assert.strictEqual(result.asyncAfterwards, result.afterwards);
});
