'use strict';
// The package as a user installs it: `npm pack`, then `npm install
// --ignore-scripts` of the tarball into an empty project, as a user who is not
// root and with a PATH that holds no cmake, g++ or c++. On every Node.js line
// the installed package loads its prebuilt binary and merges a real chain,
// through require and through import, into the document that this checkout
// gives. With VORNIK_TEST_ARM64=1 (scripts/test-arm64 has cross-built the
// add-on and set up qemu) the tarball carries linux-arm64 too, and the arm64
// lines of tools/node-lines-arm64 do the same with it under emulation. With
// VORNIK_TEST_WINDOWS=1 (scripts/test-windows has cross-built the add-on and
// set up Wine) it carries win32-x64 too, and the win32-x64 lines of
// tools/node-lines-windows merge with it under Wine. With the native binaries
// taken away (and for platforms without one) the package merges through its
// WebAssembly build, on every line.
//
// One tarball and one installed project serve every test below (the `before`
// hook makes them), in a temporary workspace that holds all the installing
// user reads: the user may not be able to read this checkout at all, as in a
// clone under /root when the tests run as root.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync, spawnSync } = require('node:child_process');
const { nodeLines, arm64NodeLines, windowsNodeLines } = require('../tools/node_lines');
const { packPackage } = require('../tools/pack_package');

const ROOT = path.resolve(__dirname, '..', '..');
const EXAMPLES = path.join(ROOT, 'examples');
const CHAIN = ['cart.3.js.map', 'cart.2.js.map', 'cart.1.js.map'];
const TUPLE = `${process.platform}-${process.arch}`;
const ARM64 = process.env.VORNIK_TEST_ARM64 === '1';
const WINDOWS = process.env.VORNIK_TEST_WINDOWS === '1';
// Runs a Windows program under Wine, in the checkout's Wine prefix.
const WINE = path.join(ROOT, 'scripts', 'wine-windows');
// What each shipped binary is built for, as readelf names it, and the nm that
// reads it.
const BINARY_KINDS = {
  'linux-x64': { machine: 'Advanced Micro Devices X86-64', nm: 'nm' },
  'linux-arm64': { machine: 'AArch64', nm: 'aarch64-linux-gnu-nm' },
};
const BUILD_TOOLS = ['cmake', 'g++', 'c++', 'cc', 'gcc', 'make', 'ninja'];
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
// Prints the binary the package resolves and whether it loaded its WebAssembly build.
const WHICH_BUILD = `
const path = require('path');
require('vornik-sourcemap');
const dir = path.dirname(require.resolve('vornik-sourcemap'));
const wasm = Object.keys(require.cache).some((file) => file.includes(path.join('lib', 'wasm')));
process.stdout.write(JSON.stringify({ binary: require('node-gyp-build').resolve(dir), wasm }));`;
// Preloaded: the run fails (status 3) unless the package loaded its WebAssembly build.
const LOADED_WASM = `
process.on('exit', () => {
  if (!Object.keys(require.cache).some((file) => file.endsWith('/lib/wasm/node.js'))) process.exitCode = 3;
});`;

function commandPath(tool) {
  return execFileSync('bash', ['-c', `command -v ${tool}`], { encoding: 'utf8' }).trim();
}

// `file` where the installing user can read it: a file of this checkout is
// linked (a hard link where the two are on one file system, else a copy) to
// `to` in the workspace; a file from elsewhere on the machine stays where it is.
function readable(file, to) {
  const real = fs.realpathSync(file);
  const relative = path.relative(ROOT, real);
  if (relative.startsWith('..') || path.isAbsolute(relative)) return real;
  fs.mkdirSync(path.dirname(to), { recursive: true });
  try {
    fs.linkSync(real, to);
  } catch {
    fs.copyFileSync(real, to);
    fs.chmodSync(to, fs.statSync(real).mode);
  }
  return to;
}

// A bin folder that holds only `node` and `npm`, and the shell that npm runs
// scripts with.
function userPath(dir, node) {
  const bin = path.join(dir, 'bin');
  fs.mkdirSync(bin, { recursive: true });
  fs.symlinkSync(node, path.join(bin, 'node'));
  for (const tool of ['sh', 'bash', 'dirname']) fs.symlinkSync(commandPath(tool), path.join(bin, tool));
  fs.symlinkSync(fs.realpathSync(commandPath('npm')), path.join(bin, 'npm'));
  return bin;
}

// Runs `command` as the installing user: `nobody` when the tests run as root.
function runAsUser(command, args, options) {
  const [file, list] = asRoot
    ? ['/usr/bin/setpriv', ['--reuid=nobody', '--regid=nogroup', '--clear-groups', '--', command, ...args]]
    : [command, args];
  return spawnSync(file, list, { encoding: 'utf8', maxBuffer: 64 << 20, ...options });
}

function output(run) {
  return `${run.error ?? ''}\n${run.stdout}\n${run.stderr}`;
}

// Every test after the install's needs the installed package.
function assertInstalled() {
  assert.strictEqual(w.install.status, 0, 'the package did not install (see the test of the install)');
}

// The packed tarball and the project it is installed in, made by `before`.
const w = {};

test.before(() => {
  w.dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vornik-install-'));
  fs.chmodSync(w.dir, 0o755);

  // prepack builds the add-on and puts it under prebuilds/.
  const packDir = path.join(w.dir, 'pack');
  fs.mkdirSync(packDir);
  w.packed = packPackage(packDir);
  const tarball = path.join(packDir, w.packed.filename);

  // What the user's scripts read besides the package: the example chain and
  // the Node.js binaries, each line's in a bin folder of its own.
  w.chainArg = JSON.stringify(CHAIN.map((f) => readable(path.join(EXAMPLES, f), path.join(w.dir, 'chain', f))));
  w.node = readable(process.execPath, path.join(w.dir, 'node', 'node'));
  const lines = nodeLines().map((line) => ({ ...line, tuple: TUPLE }));
  if (ARM64) {
    const emulated = arm64NodeLines();
    assert.ok(emulated.length > 0, 'tools/node-lines-arm64 is installed (bash scripts/setup-arm64)');
    lines.push(...emulated.map((line) => ({ ...line, name: `arm64-${line.name}`, tuple: 'linux-arm64' })));
  }
  w.lines = lines.map((line) => {
    const bin = path.join(w.dir, `bin-${line.name}`);
    const node = readable(line.node, path.join(w.dir, `node-${line.name}`, 'node'));
    fs.mkdirSync(bin, { recursive: true });
    fs.symlinkSync(node, path.join(bin, 'node'));
    return { ...line, node, bin };
  });

  w.project = path.join(w.dir, 'project');
  fs.mkdirSync(w.project);
  fs.writeFileSync(path.join(w.project, 'package.json'), '{"name":"user-project","version":"1.0.0","private":true}\n');
  fs.writeFileSync(path.join(w.project, 'merge.cjs'), MERGE_CJS);
  fs.writeFileSync(path.join(w.project, 'merge.mjs'), MERGE_ESM);
  fs.writeFileSync(path.join(w.project, 'loaded-wasm.cjs'), LOADED_WASM);
  w.home = path.join(w.dir, 'home');
  fs.mkdirSync(w.home);
  if (asRoot) execFileSync('chown', ['-R', 'nobody:nogroup', w.project, w.home]);

  w.bin = userPath(w.dir, w.node);
  w.npm = path.join(w.bin, 'npm');
  w.userEnv = { PATH: w.bin, HOME: w.home };
  w.npmEnv = { ...w.userEnv, npm_config_cache: path.join(w.home, '.npm'), npm_config_update_notifier: 'false' };
  w.install = runAsUser(w.npm, ['install', '--ignore-scripts', '--no-audit', '--no-fund', tarball],
    { cwd: w.project, env: w.npmEnv });
  w.installed = path.join(w.project, 'node_modules', 'vornik-sourcemap');
  w.expected = require('../..').SourceMap.mergeMaps(CHAIN.map((f) => fs.readFileSync(path.join(EXAMPLES, f), 'utf8'))).toString();
}, { timeout: 600000 });

test.after(() => {
  if (w.dir) fs.rmSync(w.dir, { recursive: true, force: true });
});

test('the tarball holds the entry points, the licence, each platform\'s binary with its oneTBB and the WebAssembly build, and no build output', () => {
  const files = w.packed.files.map((f) => f.path);
  const tuples = [TUPLE, ...(ARM64 ? ['linux-arm64'] : [])];
  for (const required of ['LICENSE', 'index.js', 'index.mjs', 'index.d.ts', 'lib/files.js', 'lib/files.d.ts',
    'prebuilds/wasm32-wasi/vornik_sourcemap.wasm', ...(WINDOWS ? ['prebuilds/win32-x64/node.napi.node'] : []),
    ...tuples.flatMap((tuple) => [`prebuilds/${tuple}/node.napi.glibc.node`, `prebuilds/${tuple}/libtbb.so.12`])]) {
    assert.ok(files.includes(required), `the tarball holds ${required}`);
  }
  assert.ok(!files.some((f) => f.startsWith('build/') || f.startsWith('node_modules/')), 'no build output');
});

test('it installs with --ignore-scripts, as a user who is not root and has no compiler, and builds nothing', () => {
  for (const tool of BUILD_TOOLS) {
    const found = spawnSync('bash', ['-c', `command -v ${tool}`], { env: { PATH: w.bin } });
    assert.notStrictEqual(found.status, 0, `${tool} is not on the installing user's PATH`);
  }
  assert.strictEqual(w.install.status, 0, `npm install failed: ${output(w.install)}`);
  assert.ok(!fs.existsSync(path.join(w.installed, 'build')), 'nothing was built at install');
});

test('each shipped binary is built for its processor, exports only the Node-API entry points and needs only the C and C++ runtime and its oneTBB', () => {
  assertInstalled();
  const shipped = w.packed.files.map((f) => /^prebuilds\/([^/]+)\/node\.napi\.glibc\.node$/.exec(f.path)?.[1]).filter(Boolean);
  assert.ok(shipped.length > 0);
  for (const tuple of shipped) {
    const kind = BINARY_KINDS[tuple];
    assert.ok(kind, `prebuilds/${tuple} is a platform this test knows`);
    const binary = path.join(w.installed, 'prebuilds', tuple, 'node.napi.glibc.node');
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
});

test('on every Node.js line the prebuilt binary is loaded and merges the example chain through require and import', { timeout: 600000 }, () => {
  assertInstalled();
  for (const line of w.lines) {
    const env = { PATH: line.bin, HOME: w.home };
    for (const script of ['merge.cjs', 'merge.mjs']) {
      const run = runAsUser(line.node, [script, w.chainArg], { cwd: w.project, env });
      assert.strictEqual(run.status, 0, `${line.name} ${script}: ${output(run)}`);
      assert.strictEqual(run.stdout, w.expected, `${line.name} ${script} gives the document of this checkout`);
    }
    const loaded = runAsUser(line.node, ['-p', "require('node-gyp-build').resolve(require('path').dirname(require.resolve('vornik-sourcemap')))"],
      { cwd: w.project, env });
    assert.strictEqual(loaded.stdout.trim(), path.join(w.installed, 'prebuilds', line.tuple, 'node.napi.glibc.node'),
      `${line.name} loads the prebuilt binary: ${output(loaded)}`);
  }
});

// Runs node.exe of a win32-x64 line under Wine in the installed project, its
// output in a file (under Wine a node.exe whose output is a pipe fails to
// write it); gives { status, stdout }.
function onWindows(node, args) {
  const out = path.join(w.dir, 'windows.out');
  const fd = fs.openSync(out, 'w');
  try {
    const run = spawnSync(WINE, [node, ...args], { cwd: w.project, stdio: ['ignore', fd, fd], timeout: 300000 });
    return { status: run.status, stdout: fs.readFileSync(out, 'utf8') };
  } finally {
    fs.closeSync(fd);
  }
}

test('under Wine, on every win32-x64 line, the package loads its win32-x64 binary, not WebAssembly, and merges the example chain through require and import', { skip: !WINDOWS, timeout: 600000 }, () => {
  assertInstalled();
  const lines = windowsNodeLines();
  assert.ok(lines.length > 0, 'tools/node-lines-windows is installed (bash scripts/setup-windows)');
  const binary = path.join(w.installed, 'prebuilds', 'win32-x64', 'node.napi.node');
  // objdump -p prints the function table too: over 1 MB, execFileSync's default room.
  const exported = execFileSync('x86_64-w64-mingw32-objdump', ['-p', binary], { encoding: 'utf8', maxBuffer: 64 << 20 })
    .split(/^\[Ordinal\/Name Pointer\] Table$/m)[1].split('\n\n')[0].trim().split('\n').map((row) => row.split(' ').pop()).sort();
  assert.deepStrictEqual(exported, ['napi_register_module_v1', 'node_api_module_get_api_version_v1']);
  for (const line of lines) {
    for (const script of ['merge.cjs', 'merge.mjs']) {
      const run = onWindows(line.node, [script, w.chainArg]);
      assert.strictEqual(run.status, 0, `${line.name} ${script}: ${run.stdout}`);
      assert.strictEqual(run.stdout, w.expected, `${line.name} ${script} gives the document of this checkout`);
    }
    const run = onWindows(line.node, ['-e', WHICH_BUILD]);
    assert.strictEqual(run.status, 0, `${line.name}: ${run.stdout}`);
    const { binary: resolved, wasm } = JSON.parse(run.stdout);
    assert.match(resolved, /[\\/]node_modules[\\/]vornik-sourcemap[\\/]prebuilds[\\/]win32-x64[\\/]node\.napi\.node$/, line.name);
    assert.strictEqual(wasm, false, `${line.name} does not load the WebAssembly build`);
  }
});

// Moves the prebuilt binaries of `tuples` aside; returns what puts them back.
function away(tuples) {
  const prebuilds = path.join(w.installed, 'prebuilds');
  for (const tuple of tuples) fs.renameSync(path.join(prebuilds, tuple), path.join(prebuilds, `${tuple}.away`));
  return () => {
    for (const tuple of tuples) fs.renameSync(path.join(prebuilds, `${tuple}.away`), path.join(prebuilds, tuple));
  };
}

// Makes node-gyp-build (os) and the package's error (process) see another platform.
function pretendPlatform(platform, arch) {
  return `for (const [key, value] of [['platform', '${platform}'], ['arch', '${arch}']]) {
    Object.defineProperty(process, key, { value }); require('os')[key] = () => value; }\n`;
}
const PLATFORMS_WITHOUT_BINARY = [['darwin', 'arm64'], ...(WINDOWS ? [] : [['win32', 'x64']]), ['linux', 'riscv64'],
  ['freebsd', 'x64']];

test('without a native binary, on every line and on platforms that have none, the package merges through its WebAssembly build, in silence', { timeout: 600000 }, () => {
  assertInstalled();
  const native = fs.readdirSync(path.join(w.installed, 'prebuilds')).filter((tuple) => tuple.startsWith('linux-'));
  const restore = away(native);
  try {
    for (const line of w.lines) {
      for (const script of ['merge.cjs', 'merge.mjs']) {
        const run = runAsUser(line.node, ['-r', './loaded-wasm.cjs', script, w.chainArg],
          { cwd: w.project, env: { PATH: line.bin, HOME: w.home } });
        assert.strictEqual(run.status, 0, `${line.name} ${script} without native binaries: ${output(run)}`);
        assert.strictEqual(run.stderr, '', `${line.name} ${script} prints nothing`);
        assert.strictEqual(run.stdout, w.expected, `${line.name} ${script} merges through WebAssembly`);
      }
    }
  } finally {
    restore();
  }
  for (const [platform, arch] of PLATFORMS_WITHOUT_BINARY) {
    const run = runAsUser(w.node, ['-r', './loaded-wasm.cjs', '-e',
      `${pretendPlatform(platform, arch)}process.argv[2] = process.argv[1]; require('./merge.cjs')`, w.chainArg],
    { cwd: w.project, env: w.userEnv });
    assert.strictEqual(run.status, 0, `${platform}-${arch}: ${output(run)}`);
    assert.strictEqual(run.stdout, w.expected, `${platform}-${arch} merges through WebAssembly`);
  }
});

// The message of `require('vornik-sourcemap')` in the installed project.
function requireError(node, env, pretend = '') {
  const run = runAsUser(node, ['-e', `${pretend}try { require('vornik-sourcemap') } catch (e) { process.stdout.write(e.message) }`],
    { cwd: w.project, env });
  return run.stdout;
}

test('without any binary for the platform, or a build from source that is asked for and missing, require fails in one line that says what to do', () => {
  assertInstalled();
  assert.match(requireError(w.node, { ...w.userEnv, VORNIK_SOURCEMAP_FROM_SOURCE: '1' }),
    /^vornik-sourcemap: VORNIK_SOURCEMAP_FROM_SOURCE=1 asks for a build from source, and there is none: run `npm run build-from-source` in node_modules\/vornik-sourcemap [^\n]+$/);
  const noBinary = (tuple) => new RegExp(`^vornik-sourcemap has no prebuilt binary for ${tuple}: run \`npm run build-from-source\`[^\n]+$`);
  const restore = away(['wasm32-wasi']);
  try {
    for (const [platform, arch] of PLATFORMS_WITHOUT_BINARY) {
      assert.match(requireError(w.node, w.userEnv, pretendPlatform(platform, arch)), noBinary(`${platform}-${arch}`));
    }
  } finally {
    restore();
  }
});

test('a build from source says in one line what is missing, and with the tools and the two source packages builds the add-on that is then loaded', { timeout: 600000 }, () => {
  assertInstalled();
  const noTools = runAsUser(w.npm, ['run', '--silent', 'build-from-source'], { cwd: w.installed, env: w.npmEnv });
  assert.strictEqual(noTools.status, 1, output(noTools));
  assert.match(noTools.stderr, /^vornik-sourcemap: building from source needs cmake, a C\+\+20 compiler \(c\+\+\), ninja or make, the npm package node-api-headers@1\.9\.0, the npm package @nozbe\/simdjson@3\.9\.4\n/);
  const fullPath = { ...w.npmEnv, PATH: `${w.bin}:${process.env.PATH}` };
  const sources = runAsUser(w.npm, ['install', '--ignore-scripts', '--no-audit', '--no-fund', '--no-save',
    'node-api-headers@1.9.0', '@nozbe/simdjson@3.9.4'], { cwd: w.project, env: fullPath });
  assert.strictEqual(sources.status, 0, output(sources));
  const build = runAsUser(w.npm, ['run', '--silent', 'build-from-source'], { cwd: w.installed, env: fullPath });
  assert.strictEqual(build.status, 0, output(build));
  const fromSource = runAsUser(w.node, ['merge.cjs', w.chainArg],
    { cwd: w.project, env: { ...w.userEnv, VORNIK_SOURCEMAP_FROM_SOURCE: '1' } });
  assert.strictEqual(fromSource.status, 0, output(fromSource));
  assert.strictEqual(fromSource.stdout, w.expected);
});
