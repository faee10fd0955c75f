'use strict';
// Two builds of the add-on in one process, as two versions of the package in
// one node_modules tree load them: each refuses the other's handles and
// objects, whose data may have another layout, and leaves them untouched.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { SourceMap, chain, twoSourcesMap, assertCallError } = require('./support/maps');
const { underWasm } = require('./support/build');

// Built beside build/Release/ with the version 0.0.0-other-version
// (src/addon/CMakeLists.txt); a copy of the package without the C++ build
// (the sanitizer run) has none. Beside the WebAssembly build, the other is a
// second instance of it, as a second copy of the package loads one.
const otherPath = path.join(__dirname, '..', '..', 'build', 'other-version', 'vornik_sourcemap.node');
const built = underWasm || fs.existsSync(otherPath);
const loadOther = () => (underWasm ? require('../../lib/wasm/node').loadWasmAddon().addon : require(otherPath));

test('each build refuses the handles and objects of the other, and both keep working',
  { skip: built ? false : 'no add-on of another version in build/other-version' }, () => {
    const Other = loadOther().SourceMap;
    assert.notStrictEqual(Other, SourceMap);
    const builds = [
      { name: 'this build', Class: SourceMap, map: SourceMap.mergeMaps(chain) },
      { name: 'other build', Class: Other, map: Other.mergeMaps([twoSourcesMap]) },
    ];
    for (const build of builds) {
      build.document = build.map.toString();
      build.handle = build.map.toExternalSourcemap();
    }
    for (const [from, to] of [[builds[0], builds[1]], [builds[1], builds[0]]]) {
      const label = `a handle of ${from.name} given to ${to.name}`;
      assertCallError(() => to.Class.newFromExternalSourcemap(from.handle), 'InvalidArg',
        'Given external value holds no source map of this module', label);
      // The host refuses a receiver of another class before the member runs.
      for (const member of ['toString', 'toUrl', 'toExternalSourcemap', 'toMap', 'toComment']) {
        assert.throws(() => to.Class.prototype[member].call(from.map), TypeError, `${member} of ${to.name}`);
      }
    }
    // Nothing of either was touched: each map and handle gives what it gave.
    for (const build of builds) {
      assert.strictEqual(build.map.toString(), build.document, build.name);
      assert.strictEqual(build.Class.newFromExternalSourcemap(build.handle).toString(), build.document, build.name);
    }
  });
