'use strict';
// In a checkout, the package refuses a build of the add-on that is older
// than a C++ source it compiles, in one line that says how to rebuild it;
// an installed package (no .git) is never asked.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { refuseStaleBuild } = require('../../lib/stale_build');

// [what, the checkout's files with their ages in seconds, the build, the file newer than it or null].
const CASES = [
  ['a header changed after the build', { '.git': 0, 'src/model/a.h': 10, 'src/model/a.cc': 100 }, 'native', 'src/model/a.h'],
  ['a source changed after the build', { '.git': 0, 'src/addon/m.cc': 5 }, 'native', 'src/addon/m.cc'],
  ['nothing changed since', { '.git': 0, 'src/model/a.h': 100, 'src/model/a.cc': 100 }, 'native', null],
  ['a file the native build does not compile', { '.git': 0, 'src/wasm/entry.cc': 5, 'src/base/work_pool_serial.cc': 5 }, 'native', null],
  ['a file the WebAssembly build compiles', { '.git': 0, 'src/wasm/entry.cc': 5 }, 'wasm', 'src/wasm/entry.cc'],
  ['a file the WebAssembly build does not compile', { '.git': 0, 'src/addon/live_shares.cc': 5 }, 'wasm', null],
  ['no C++ file', { '.git': 0, 'src/model/CMakeLists.txt': 5 }, 'native', null],
  ['an installed package: no .git', { 'src/model/a.h': 5 }, 'native', null],
];

test('a build older than a source it compiles is refused in a checkout, with how to rebuild it', (t) => {
  const now = Date.now() / 1000;
  for (const [what, files, build, newer] of CASES) {
    const root = fs.mkdtempSync(path.join(os.tmpdir(), 'vornik-stale-'));
    t.after(() => fs.rmSync(root, { recursive: true, force: true }));
    const built = path.join(root, 'build', 'Release', 'vornik_sourcemap.node');
    for (const [name, age] of Object.entries({ ...files, 'build/Release/vornik_sourcemap.node': 50 })) {
      fs.mkdirSync(path.dirname(path.join(root, name)), { recursive: true });
      fs.writeFileSync(path.join(root, name), '');
      fs.utimesSync(path.join(root, name), now - age, now - age);
    }
    const check = () => refuseStaleBuild(build, built, 'cmake --build build', root);
    if (newer === null) {
      assert.doesNotThrow(check, what);
    } else {
      // The paths in the platform's form: build\Release\... on Windows.
      const message = `vornik-sourcemap: ${path.join('build', 'Release', 'vornik_sourcemap.node')} is older than ${path.normalize(newer)}; `
        + 'rebuild it: cmake --build build';
      assert.throws(check, { message }, what);
    }
  }
  assert.doesNotThrow(() => refuseStaleBuild('native', '/nonexistent/build.node', 'x'), 'nothing built: the loader says so');
});
