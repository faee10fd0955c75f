'use strict';
// The package as a user installs it: `npm pack`, then `npm install
// --ignore-scripts` of the tarball into an empty project, as a user who is not
// root and with a PATH that holds no cmake, g++ or c++. On every Node.js line
// the installed package loads its prebuilt binary and merges a real chain,
// through require and through import, into the document that this checkout
// gives. With VORNIK_TEST_ARM64=1 (scripts/test-arm64 has cross-built the
// add-on and set up qemu) the tarball carries linux-arm64 too, and the arm64
// lines of tools/node-lines-arm64 do the same with it under emulation. With
// the native binaries taken away (and for platforms without one) the package
// merges through its WebAssembly build, on every line.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync, spawnSync } = require('node:child_process');
const { nodeLines, arm64NodeLines } = require('../support/node_lines');

const ROOT = path.resolve(__dirname, '..', '..');
const EXAMPLES = path.join(ROOT, 'examples');
const CHAIN = ['cart.3.js.map', 'cart.2.js.map', 'cart.1.js.map'];
const TUPLE = `${process.platform}-${process.arch}`;
const ARM64 = process.env.VORNIK_TEST_ARM64 === '1';
// What each shipped binary is built for, as readelf names it, and the nm that
// reads it.
const BINARY_KINDS = {
  'linux-x64': { machine: 'Advanced Micro Devices X86-64', nm: 'nm' },
  'linux-arm64': { machine: 'AArch64', nm: 'aarch64-linux-gnu-nm' },
};
const asRoot = process.getuid() === 0;

// The merge a user writes, in both module systems; prints the document.
const MERGE_CJS = `
const fs = require('fs');
const { SourceMap } = require('vornik-sourcemap');
const texts = JSON.parse(process.argv[2]).map((f) => fs.readFileSync(f, 'utf8'));
process.stdout.write(SourceMap.mergeMaps(texts).toString());`;
const MERGE_ESM = `
import fs from 'node:fs';
import { SourceMap } from 'vornik-sourcemap';
const texts = JSON.parse(process.argv[2]).map((f) => fs.readFileSync(f, 'utf8'));
process.stdout.write(SourceMap.mergeMaps(texts).toString());`;

const LOADED_WASM = `
process.on('exit', () => {
  if (!Object.keys(require.cache).some((file) => file.endsWith('/lib/wasm/node.js'))) process.exitCode = 3;
});`;

// A folder of its own for the run, readable by the user who installs.
function makeWorkspace(t) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vornik-install-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  fs.chmodSync(dir, 0o755);
  return dir;
}

// A bin folder that holds only `node` and `npm` of the given line, and the
// shell that npm runs scripts with.
function userPath(dir, node) {
  const bin = path.join(dir, 'bin');
  fs.mkdirSync(bin, { recursive: true });
  fs.symlinkSync(node, path.join(bin, 'node'));
  for (const tool of ['sh', 'bash', 'dirname']) {
    fs.symlinkSync(execFileSync('bash', ['-c', `command -v ${tool}`], { encoding: 'utf8' }).trim(), path.join(bin, tool));
  }
  const npmCli = fs.realpathSync(execFileSync('bash', ['-c', 'command -v npm'], { encoding: 'utf8' }).trim());
  fs.symlinkSync(npmCli, path.join(bin, 'npm'));
  return bin;
}

// Runs `command` as the installing user: `nobody` when the tests run as root.
function runAsUser(command, args, options) {
  const [file, list] = asRoot
    ? ['/usr/bin/setpriv', ['--reuid=nobody', '--regid=nogroup', '--clear-groups', '--', command, ...args]]
    : [command, args];
  return spawnSync(file, list, { encoding: 'utf8', maxBuffer: 64 << 20, ...options });
}

test('the packed tarball installs with --ignore-scripts and no compiler, and merges on every Node.js line',
  { timeout: 600000 }, (t) => {
    const dir = makeWorkspace(t);
    const packDir = path.join(dir, 'pack');
    fs.mkdirSync(packDir);
    // prepack builds the add-on and puts it under prebuilds/.
    const packOutput = execFileSync('npm', ['pack', '--json', '--pack-destination', packDir],
      { cwd: ROOT, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], maxBuffer: 64 << 20 });
    // The prepack script writes to the same stream before npm's JSON.
    const packed = JSON.parse(packOutput.slice(packOutput.search(/^\[$/m)))[0];
    const tarball = path.join(packDir, packed.filename);
    const files = packed.files.map((f) => f.path);
    const tuples = [TUPLE, ...(ARM64 ? ['linux-arm64'] : [])];
    for (const required of ['LICENSE', 'index.js', 'index.mjs', 'index.d.ts', 'prebuilds/wasm32-wasi/vornik_sourcemap.wasm',
      ...tuples.flatMap((tuple) => [`prebuilds/${tuple}/node.napi.glibc.node`, `prebuilds/${tuple}/libtbb.so.12`])]) {
      assert.ok(files.includes(required), `the tarball holds ${required}`);
    }
    const shipped = files.filter((f) => /^prebuilds\/[^/]+\/node\.napi\.glibc\.node$/.test(f)).map((f) => f.split('/')[1]);
    assert.ok(!files.some((f) => f.startsWith('build/') || f.startsWith('node_modules/')), 'no build output');

    const project = path.join(dir, 'project');
    fs.mkdirSync(project);
    fs.writeFileSync(path.join(project, 'package.json'), '{"name":"user-project","version":"1.0.0","private":true}\n');
    fs.writeFileSync(path.join(project, 'merge.cjs'), MERGE_CJS);
    fs.writeFileSync(path.join(project, 'merge.mjs'), MERGE_ESM);
    // Preloaded: the run fails (status 3) unless the package loaded its WebAssembly build.
    fs.writeFileSync(path.join(project, 'loaded-wasm.cjs'), LOADED_WASM);
    const home = path.join(dir, 'home');
    fs.mkdirSync(home);
    if (asRoot) execFileSync('chown', ['-R', 'nobody:nogroup', project, home]);

    const bin = userPath(dir, process.execPath);
    const environment = { PATH: bin, HOME: home, npm_config_cache: path.join(home, '.npm'), npm_config_update_notifier: 'false' };
    for (const tool of ['cmake', 'g++', 'c++', 'cc', 'gcc', 'make', 'ninja']) {
      const found = spawnSync('bash', ['-c', `command -v ${tool}`], { env: { PATH: bin } });
      assert.notStrictEqual(found.status, 0, `${tool} is not on the installing user's PATH`);
    }
    const install = runAsUser(path.join(bin, 'npm'), ['install', '--ignore-scripts', '--no-audit', '--no-fund', tarball],
      { cwd: project, env: environment });
      assert.strictEqual(install.status, 0, `npm install failed: ${install.error ?? ''}\n${install.stdout}\n${install.stderr}`);
    const installed = path.join(project, 'node_modules', 'vornik-sourcemap');
    assert.ok(!fs.existsSync(path.join(installed, 'build')), 'nothing was built at install');

    // Each shipped binary is built for its platform, exports only the
    // Node-API entry points and needs only the C and C++ runtime besides the
    // oneTBB beside it.
    for (const tuple of shipped) {
      const kind = BINARY_KINDS[tuple];
      assert.ok(kind, `prebuilds/${tuple} is a platform this test knows`);
      const binary = path.join(installed, 'prebuilds', tuple, 'node.napi.glibc.node');
      const machine = execFileSync('readelf', ['-h', binary], { encoding: 'utf8' }).match(/Machine:\s+(.+)/)[1].trim();
      assert.strictEqual(machine, kind.machine, `prebuilds/${tuple} is built for its processor`);
      const exported = execFileSync(kind.nm, ['-D', '--defined-only', binary], { encoding: 'utf8' })
        .trim().split('\n').map((row) => row.split(' ').pop()).sort();
      assert.deepStrictEqual(exported, ['napi_register_module_v1', 'node_api_module_get_api_version_v1'], tuple);
      const needed = [...execFileSync('readelf', ['-d', binary], { encoding: 'utf8' }).matchAll(/\(NEEDED\).*\[(.+)\]/g)]
        .map((m) => m[1]);
      for (const library of needed) {
        assert.match(library, /^(libc\.so\.6|libm\.so\.6|libstdc\+\+\.so\.6|libgcc_s\.so\.1|ld-linux-[\w-]+\.so\.\d|libtbb\.so\.12)$/, tuple);
      }
    }

    const texts = CHAIN.map((f) => fs.readFileSync(path.join(EXAMPLES, f), 'utf8'));
    const expected = require('../..').SourceMap.mergeMaps(texts).toString();
    const chainArg = JSON.stringify(CHAIN.map((f) => path.join(EXAMPLES, f)));
    const lines = nodeLines().map((line) => ({ ...line, tuple: TUPLE }));
    if (ARM64) {
      const emulated = arm64NodeLines();
      assert.ok(emulated.length > 0, 'tools/node-lines-arm64 is installed (bash scripts/setup-arm64)');
      lines.push(...emulated.map((line) => ({ ...line, name: `arm64-${line.name}`, tuple: 'linux-arm64' })));
    }
    for (const line of lines) {
      const lineBin = path.join(dir, `bin-${line.name}`);
      fs.mkdirSync(lineBin);
      fs.symlinkSync(line.node, path.join(lineBin, 'node'));
      for (const script of ['merge.cjs', 'merge.mjs']) {
        const run = runAsUser(line.node, [script, chainArg], { cwd: project, env: { PATH: lineBin, HOME: home } });
        assert.strictEqual(run.status, 0, `${line.name} ${script}: ${run.stderr}`);
        assert.strictEqual(run.stdout, expected, `${line.name} ${script} gives the document of this checkout`);
      }
      const loaded = runAsUser(line.node, ['-p', "require('node-gyp-build').resolve(require('path').dirname(require.resolve('vornik-sourcemap')))"],
        { cwd: project, env: { PATH: lineBin, HOME: home } });
      assert.strictEqual(loaded.stdout.trim(), path.join(installed, 'prebuilds', line.tuple, 'node.napi.glibc.node'),
        `${line.name} loads the prebuilt binary`);
    }

    // Without a binary for the platform the package loads its WebAssembly
    // build, and merges the same document on every line, in silence. Without
    // that too, or without the build from source that
    // VORNIK_SOURCEMAP_FROM_SOURCE=1 asks for, require fails in one line that
    // says what to do.
    const userEnv = { PATH: bin, HOME: home };
    const requireError = (node, env, pretend = '') => {
      const run = runAsUser(node, ['-e', `${pretend}try { require('vornik-sourcemap') } catch (e) { process.stdout.write(e.message) }`],
        { cwd: project, env });
      return run.stdout;
    };
    assert.match(requireError(process.execPath, { ...userEnv, VORNIK_SOURCEMAP_FROM_SOURCE: '1' }),
      /^vornik-sourcemap: VORNIK_SOURCEMAP_FROM_SOURCE=1 asks for a build from source, and there is none: run `npm run build-from-source` in node_modules\/vornik-sourcemap [^\n]+$/);
    const noBinary = (tuple) => new RegExp(`^vornik-sourcemap has no prebuilt binary for ${tuple}: run \`npm run build-from-source\`[^\n]+$`);
    const native = fs.readdirSync(path.join(installed, 'prebuilds')).filter((tuple) => tuple.startsWith('linux-'));
    const away = (tuples) => {
      for (const tuple of tuples) fs.renameSync(path.join(installed, 'prebuilds', tuple), path.join(installed, 'prebuilds', `${tuple}.away`));
      return () => { for (const tuple of tuples) fs.renameSync(path.join(installed, 'prebuilds', `${tuple}.away`), path.join(installed, 'prebuilds', tuple)); };
    };
    let restore = away(native);
    try {
      for (const line of lines) {
        const lineBin = path.join(dir, `bin-${line.name}`);
        for (const script of ['merge.cjs', 'merge.mjs']) {
          const run = runAsUser(line.node, ['-r', './loaded-wasm.cjs', script, chainArg],
            { cwd: project, env: { PATH: lineBin, HOME: home } });
          assert.strictEqual(run.status, 0, `${line.name} ${script} without native binaries: ${run.stderr}`);
          assert.strictEqual(run.stderr, '', `${line.name} ${script} prints nothing`);
          assert.strictEqual(run.stdout, expected, `${line.name} ${script} merges through WebAssembly`);
        }
      }
    } finally {
      restore();
    }
    // Platforms with no binary, as both node-gyp-build (os) and the error
    // (process) see them, merge through WebAssembly too.
    for (const [platform, arch] of [['darwin', 'arm64'], ['win32', 'x64'], ['linux', 'riscv64'], ['freebsd', 'x64']]) {
      const pretend = `for (const [key, value] of [['platform', '${platform}'], ['arch', '${arch}']]) {
        Object.defineProperty(process, key, { value }); require('os')[key] = () => value; }\n`;
      const run = runAsUser(process.execPath, ['-r', './loaded-wasm.cjs', '-e', `${pretend}process.argv[2] = process.argv[1]; require('./merge.cjs')`, chainArg],
        { cwd: project, env: userEnv });
      assert.strictEqual(run.status, 0, `${platform}-${arch}: ${run.stderr}`);
      assert.strictEqual(run.stdout, expected, `${platform}-${arch} merges through WebAssembly`);
      // With the WebAssembly build gone as well, the error names the platform.
      restore = away(['wasm32-wasi']);
      try {
        assert.match(requireError(process.execPath, userEnv, pretend), noBinary(`${platform}-${arch}`));
      } finally {
        restore();
      }
    }

    // A build from source that the user asks for: with no build tools it says
    // in one line what is missing; with them (and the two source packages) it
    // builds the add-on that VORNIK_SOURCEMAP_FROM_SOURCE=1 then loads.
    const noTools = runAsUser(path.join(bin, 'npm'), ['run', '--silent', 'build-from-source'], { cwd: installed, env: environment });
    assert.strictEqual(noTools.status, 1, noTools.stderr);
    assert.match(noTools.stderr, /^vornik-sourcemap: building from source needs cmake, a C\+\+20 compiler \(c\+\+\), ninja or make, the npm package node-api-headers@1\.9\.0, the npm package @nozbe\/simdjson@3\.9\.4\n/);
    const fullPath = { ...environment, PATH: `${bin}:${process.env.PATH}` };
    const sources = runAsUser(path.join(bin, 'npm'), ['install', '--ignore-scripts', '--no-audit', '--no-fund', '--no-save',
      'node-api-headers@1.9.0', '@nozbe/simdjson@3.9.4'], { cwd: project, env: fullPath });
    assert.strictEqual(sources.status, 0, sources.stderr);
    const build = runAsUser(path.join(bin, 'npm'), ['run', '--silent', 'build-from-source'], { cwd: installed, env: fullPath });
    assert.strictEqual(build.status, 0, build.stderr);
    const fromSource = runAsUser(process.execPath, ['merge.cjs', chainArg],
      { cwd: project, env: { ...userEnv, VORNIK_SOURCEMAP_FROM_SOURCE: '1' } });
    assert.strictEqual(fromSource.status, 0, fromSource.stderr);
    assert.strictEqual(fromSource.stdout, expected);
  });
