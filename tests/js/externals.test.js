'use strict';
// External handles: toExternalSourcemap and newFromExternalSourcemap.
const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { SourceMap, twoSourcesMap, chain } = require('./support/maps');

test('a map passes through an external into a new, equal object', () => {
  const map = SourceMap.mergeMaps(chain);
  const external = map.toExternalSourcemap();
  assert.strictEqual(typeof external, 'object');
  const copy = SourceMap.newFromExternalSourcemap(external);
  assert.ok(copy instanceof SourceMap);
  assert.notStrictEqual(copy, map);
  assert.strictEqual(copy.toString(), map.toString());
  assert.strictEqual(copy.toUrl(), map.toUrl());
});

test('objects made from one handle are independent copies', () => {
  // Columns 10 and then 0: the first toString sorts the line.
  const map = SourceMap.mergeMaps([JSON.stringify({ mappings: 'UAAA,WAAC', sources: ['a.js'] })]);
  const external = map.toExternalSourcemap();
  const before = SourceMap.newFromExternalSourcemap(external);
  const expected = map.toString();
  const after = SourceMap.newFromExternalSourcemap(external);  // copies the sorted map
  assert.strictEqual(before.toString(), expected);
  assert.strictEqual(after.toString(), expected);
  assert.notStrictEqual(before, after);
});

test('two calls of toExternalSourcemap give two distinct externals of the same map', () => {
  const map = SourceMap.mergeMaps([twoSourcesMap]);
  const first = map.toExternalSourcemap();
  const second = map.toExternalSourcemap();
  assert.notStrictEqual(first, second);
  assert.strictEqual(SourceMap.newFromExternalSourcemap(first).toString(), map.toString());
  assert.strictEqual(SourceMap.newFromExternalSourcemap(second).toString(), map.toString());
});

for (const [mode, when, collected] of [['yield', 'its finalizer ran', true], ['loop', 'a loop that never yields released its share', null]]) {
  test(`a handle still works after the garbage collector released its source object and ${when}`, () => {
    const script = path.join(__dirname, 'support', 'handle_after_collection.js');
    const run = spawnSync(process.execPath, ['--expose-gc', script, mode], { encoding: 'utf8' });
    assert.strictEqual(run.status, 0, run.stderr);
    assert.deepStrictEqual(JSON.parse(run.stdout), { collected, equal: true });
  });
}
