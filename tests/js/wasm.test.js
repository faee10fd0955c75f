'use strict';
// What only the WebAssembly build has to show: a call that runs out of the
// module's memory gives back all it took and leaves the instance working, it
// lives beside the native build in one process, and it loads in silence.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { loadWasmAddon, wasmFile } = require('../../lib/wasm/node');
const { twoSourcesMap, assertCallError } = require('./support/maps');

const ROOT = path.join(__dirname, '..', '..');
const NATIVE = path.join(ROOT, 'build', 'Release', 'vornik_sourcemap.node');
const skip = wasmFile() === null ? 'no WebAssembly build (bash scripts/build-wasm)' : false;
const outOfMemory = '[Vornik-SourceMap] Internal SourceMap Error, out of memory';

test('a call that runs out of memory gives back what it allocated, and the instance goes on working', { skip }, () => {
  // 160 MB of memory: the map below fits (its merge reads 10 MB in about
  // 100 MB and keeps 15 MB), then maps of 1 MB of contents are merged and kept
  // until one does not fit, and then the big map's data URL (23 MB) does not.
  const { addon: { SourceMap }, heapBytes } = loadWasmAddon({ maximumBytes: 160 << 20 });
  const withContent = (bytes) => JSON.stringify({ mappings: 'AAAA', sources: ['a.js'], sourcesContent: ['x'.repeat(bytes)] });
  const failsCleanly = (label, call) => {
    const before = heapBytes();
    assertCallError(call, 'GenericFailure', outOfMemory, label);
    assert.strictEqual(heapBytes(), before, `${label}: every block of the call was given back`);
  };
  failsCleanly('a merge whose line table does not fit', () => SourceMap.mergeMaps([JSON.stringify({ mappings: 'A', lineOffset: 16777215 })]));
  const big = SourceMap.mergeMaps([withContent(10 << 20)]);
  const kept = [];
  const filler = withContent(1 << 20);
  for (;;) {
    const before = heapBytes();
    try {
      kept.push(SourceMap.mergeMaps([filler]));
    } catch (error) {
      assert.strictEqual(error.message, outOfMemory);
      assert.strictEqual(heapBytes(), before, 'a merge in a full memory gave back every block');
      break;
    }
  }
  assert.ok(kept.length > 10, `${kept.length} maps of 1 MB fitted`);
  failsCleanly('a data URL that does not fit', () => big.toUrl());
  // The objects are untouched, and new work gets the memory back.
  assert.strictEqual(big.toComment(), undefined);
  assert.strictEqual(SourceMap.mergeMaps([twoSourcesMap]).toString(),
    '{"version":3,"mappings":"AAAA,KAAKA;EACL","names":["foo"],"sources":["a.js","b.js"],"sourcesContent":["x"],"file":null}');
  assert.strictEqual(JSON.parse(kept[0].toString()).sourcesContent[0].length, 1 << 20);
});

test('the native and the WebAssembly build in one process refuse each other\'s handles and objects',
  { skip: skip || (fs.existsSync(NATIVE) ? false : 'no native build in build/Release') }, () => {
    const builds = [
      { name: 'native', Class: require(NATIVE).SourceMap, refusal: 'Failed to get external value' },
      // A native external is an external there too, but not one of its own.
      { name: 'wasm', Class: loadWasmAddon().addon.SourceMap, refusal: 'Given external value holds no source map of this module' },
    ];
    for (const build of builds) {
      build.map = build.Class.mergeMaps([twoSourcesMap]);
      build.document = build.map.toString();
      build.handle = build.map.toExternalSourcemap();
    }
    for (const [from, to] of [[builds[0], builds[1]], [builds[1], builds[0]]]) {
      assertCallError(() => to.Class.newFromExternalSourcemap(from.handle), 'InvalidArg', to.refusal,
        `a handle of the ${from.name} build given to the ${to.name} build`);
      for (const member of ['toString', 'toUrl', 'toExternalSourcemap', 'toMap', 'toComment']) {
        assert.throws(() => to.Class.prototype[member].call(from.map), TypeError, `${member} of ${to.name}`);
      }
    }
    for (const build of builds) {
      assert.strictEqual(build.Class.newFromExternalSourcemap(build.handle).toString(), build.document, build.name);
    }
  });

test('the package loads the WebAssembly build when asked, and prints nothing', { skip }, () => {
  const script = "const { SourceMap } = require('.'); process.stdout.write(SourceMap.mergeMaps([process.argv[1]]).toString())";
  const run = spawnSync(process.execPath, ['-e', script, twoSourcesMap],
    { cwd: ROOT, encoding: 'utf8', env: { ...process.env, VORNIK_SOURCEMAP_WASM: '1' } });
  assert.strictEqual(run.status, 0, run.stderr);
  assert.strictEqual(run.stderr, '');
  assert.strictEqual(run.stdout, require('../..').SourceMap.mergeMaps([twoSourcesMap]).toString());
});
