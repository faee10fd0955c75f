'use strict';
// npm pack's step for the linux-arm64 binary, which the README's platform
// table promises: without the cross compiler the pack fails and says how to
// get it, unless VORNIK_PACK_HOST_ONLY=1 asks for a tarball for this machine.
// Run on a copy of the script in a folder of its own, with a PATH that has
// no cross compiler.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const SCRIPT = path.join(__dirname, '..', '..', 'scripts', 'prebuild-arm64');
const TOOLS = ['bash', 'dirname', 'rm'];

test('without the cross compiler, the pack fails with the fix, or with VORNIK_PACK_HOST_ONLY=1 packs without arm64', {
  skip: process.platform === 'win32' ? 'the packing scripts run on Linux' : false,
}, () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vornik-pack-'));
  try {
    fs.mkdirSync(path.join(dir, 'scripts'));
    fs.copyFileSync(SCRIPT, path.join(dir, 'scripts', 'prebuild-arm64'));
    const bin = path.join(dir, 'bin');
    fs.mkdirSync(bin);
    for (const tool of TOOLS) {
      const found = spawnSync('bash', ['-c', `command -v ${tool}`], { encoding: 'utf8' }).stdout.trim();
      fs.symlinkSync(found, path.join(bin, tool));
    }
    const stale = path.join(dir, 'prebuilds', 'linux-arm64');
    const cases = [
      ['a plain pack', {}, 1, /^prebuild-arm64: the package needs its linux-arm64 binary, .*bash scripts\/setup-arm64 installs it/],
      ['VORNIK_PACK_HOST_ONLY=1', { VORNIK_PACK_HOST_ONLY: '1' }, 0, /^$/],
      ['VORNIK_PACK_HOST_ONLY=1 where the arm64 run needs it', { VORNIK_PACK_HOST_ONLY: '1', VORNIK_TEST_ARM64: '1' }, 1,
        /needs its linux-arm64 binary/],
    ];
    for (const [what, env, status, stderr] of cases) {
      fs.mkdirSync(stale, { recursive: true });
      fs.writeFileSync(path.join(stale, 'node.napi.glibc.node'), 'old');
      const r = spawnSync(path.join(bin, 'bash'), [path.join(dir, 'scripts', 'prebuild-arm64')],
        { encoding: 'utf8', env: { PATH: bin, ...env } });
      assert.strictEqual(r.status, status, `${what}: ${r.stdout}${r.stderr}`);
      assert.match(r.stderr.trim(), stderr, what);
      assert.ok(!fs.existsSync(stale), `${what}: no binary of an earlier pack is left`);
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
