'use strict';
// `npm pack` of a package folder of this checkout, one pack at a time across
// the test files that run at once: the main package's prepack rewrites
// prebuilds/, which a pack running beside it would read half written.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const crypto = require('node:crypto');
const { execFileSync } = require('node:child_process');

const ROOT = path.resolve(__dirname, '..', '..');
// A lock older than this is taken to be left by a run that died.
const STALE_MS = 15 * 60 * 1000;
const WAIT_MS = 200;

function lockDir() {
  const checkout = crypto.createHash('sha256').update(ROOT).digest('hex').slice(0, 16);
  return path.join(os.tmpdir(), `vornik-pack-${checkout}.lock`);
}

function withLock(body) {
  const lock = lockDir();
  const sleeper = new Int32Array(new SharedArrayBuffer(4));
  for (;;) {
    try {
      fs.mkdirSync(lock);
      break;
    } catch (error) {
      if (error.code !== 'EEXIST') throw error;
      try {
        if (Date.now() - fs.statSync(lock).mtimeMs > STALE_MS) fs.rmSync(lock, { recursive: true, force: true });
      } catch {
        // Gone meanwhile: try again.
      }
      Atomics.wait(sleeper, 0, 0, WAIT_MS);
    }
  }
  try {
    return body();
  } finally {
    fs.rmSync(lock, { recursive: true, force: true });
  }
}

// Packs `folder` (the checkout by default) into `destination`; gives npm's
// description of the tarball ({ filename, files, ... }).
function packPackage(destination, folder = ROOT) {
  return withLock(() => {
    // Without the arm64 run (scripts/test-arm64) the tarball is for this machine alone.
    const env = process.env.VORNIK_TEST_ARM64 === '1' ? process.env : { ...process.env, VORNIK_PACK_HOST_ONLY: '1' };
    const printed = execFileSync('npm', ['pack', '--json', '--pack-destination', destination],
      { cwd: folder, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], maxBuffer: 64 << 20, env });
    // A prepack script writes to the same stream before npm's JSON.
    return JSON.parse(printed.slice(printed.search(/^\[$/m)))[0];
  });
}

module.exports = { packPackage };
