'use strict';
// In a git checkout of the package (a contributor's; never in an installed
// package, which has no .git), a build of the add-on that is older than a
// C++ source of src/ is refused in one line that says how to rebuild it:
// after a C++ change the tests would otherwise run the old code in silence.
const fs = require('node:fs');
const path = require('node:path');

const ROOT = path.join(__dirname, '..');

// The sources of src/ that a build does not compile (as src/base's and
// src/wasm's CMakeLists.txt choose them), by their path under src/. Every
// header counts for both: the type tags are made from all of them.
const NOT_COMPILED = {
  native: (name) => name.startsWith('wasm/') || name === 'base/work_pool_serial.cc',
  wasm: (name) => name === 'addon/live_shares.cc' || name === 'base/work_pool.cc',
};

// The most recently changed C++ file under src/ that `build` compiles:
// { file, mtimeMs }, or null.
function newestSource(build, src, dir = src) {
  let newest = null;
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const file = path.join(dir, entry.name);
    const name = path.relative(src, file).split(path.sep).join('/');
    let found = null;
    if (entry.isDirectory()) found = newestSource(build, src, file);
    else if (/\.(cc|h)$/.test(name) && !NOT_COMPILED[build](name)) found = { file, mtimeMs: fs.statSync(file).mtimeMs };
    if (found !== null && (newest === null || found.mtimeMs > newest.mtimeMs)) newest = found;
  }
  return newest;
}

// Throws when `built`, the file that `build` ('native' or 'wasm') makes, is
// older than a source it compiles; `rebuild` is the command that rebuilds it.
// `root`: the checkout.
function refuseStaleBuild(build, built, rebuild, root = ROOT) {
  if (!fs.existsSync(path.join(root, '.git')) || !fs.existsSync(path.join(root, 'src'))) return;
  let builtMs;
  try {
    builtMs = fs.statSync(built).mtimeMs;
  } catch {
    return; // nothing built: the loader says what is missing
  }
  const newest = newestSource(build, path.join(root, 'src'));
  if (newest !== null && newest.mtimeMs > builtMs) {
    throw new Error(`vornik-sourcemap: ${path.relative(root, built)} is older than ${path.relative(root, newest.file)}; `
      + `rebuild it: ${rebuild}`);
  }
}

module.exports = { refuseStaleBuild };
