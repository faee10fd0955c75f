'use strict';
// Builds and loads fixtures/foreign_addon.c, a second native module whose
// externals and wrapped objects hold no source map. Null when no C compiler
// is at hand.
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const root = path.join(__dirname, '..', '..', '..');

function loadForeignAddon() {
  const include = path.join(root, 'node_modules', 'node-api-headers', 'include');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vornik-foreign-'));
  const output = path.join(dir, 'foreign_addon.node');
  const source = path.join(__dirname, '..', 'fixtures', 'foreign_addon.c');
  const built = spawnSync(process.env.CC || 'cc',
    ['-shared', '-fPIC', '-O1', '-DNAPI_VERSION=8', '-I', include, source, '-o', output],
    { encoding: 'utf8' });
  try {
    if (built.error || built.status !== 0) return null;
    // Once loaded, the module no longer needs its file.
    return require(output);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

module.exports = { loadForeignAddon };
