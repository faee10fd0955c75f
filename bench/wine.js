'use strict';
// The win32-x64 add-on against the WebAssembly build, both on Windows Node.js
// under Wine, beside the Linux add-on on this machine:
//   node bench/wine.js                      the large and the small chains
//   node bench/wine.js --chain small --rounds 5 --line node20
// Each figure is bench/child.js's timing of one case (measure.js: every
// chain merged and written once a run) in a fresh process. Under Wine the
// child runs in a copy of the package (build-windows/bench-tree) whose
// build/Release/ holds the win32-x64 add-on, which `ours` loads there, and
// `ours-wasm` the WebAssembly build; the Linux figure is `ours` in a Linux
// child. The three alternate within each round, and each figure is the
// median over the rounds. Both Windows figures carry Wine's own costs: they
// compare with each other; the Linux one says where native stands here.
// Needs scripts/build-windows, the WebAssembly build and the corpus.
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { ROOT, listCases } = require('./corpus');

const WINE = path.join(ROOT, 'scripts', 'wine-windows');
const TREE = path.join(ROOT, 'build-windows', 'bench-tree');
const DEFAULT_CASES = ['bundle-10mb-3-steps', 'bundle-5mb-3-steps', 'chain-12-steps-2mb', 'small', 'small-2-steps'];
const RUNS = [
  { label: 'win32-x64 native, Wine', contestant: 'ours', wine: true },
  { label: 'WebAssembly, Wine', contestant: 'ours-wasm', wine: true },
  { label: 'linux-x64 native', contestant: 'ours', wine: false },
];

function parseArgs(argv) {
  const opts = { chain: null, rounds: 3, line: 'node22' };
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--chain') opts.chain = argv[++i];
    else if (argv[i] === '--rounds') opts.rounds = Number(argv[++i]);
    else if (argv[i] === '--line') opts.line = argv[++i];
    else throw new Error(`unknown option ${argv[i]}`);
  }
  if (!Number.isInteger(opts.rounds) || opts.rounds < 1) throw new Error('--rounds takes a whole number of at least 1');
  return opts;
}

function need(file, how) {
  if (!fs.existsSync(file)) throw new Error(`${path.relative(ROOT, file)} is missing: ${how}`);
  return file;
}

// The package as the Windows child sees it: its own files, the win32-x64
// add-on where a build from source goes, and links to what it only reads.
function makeTree() {
  const addon = need(path.join(ROOT, 'build-windows', 'Release', 'vornik_sourcemap.node'), 'bash scripts/build-windows');
  const wasm = need(path.join(ROOT, 'build-wasm', 'Release', 'vornik_sourcemap.wasm'), 'bash scripts/setup');
  fs.rmSync(TREE, { recursive: true, force: true });
  for (const part of ['package.json', 'index.js', 'index.mjs', 'lib', 'bench', 'tests/tools']) {
    fs.cpSync(path.join(ROOT, part), path.join(TREE, part), { recursive: true });
  }
  for (const part of ['node_modules', 'corpus']) fs.symlinkSync(path.join(ROOT, part), path.join(TREE, part));
  fs.mkdirSync(path.join(TREE, 'build', 'Release'), { recursive: true });
  fs.copyFileSync(addon, path.join(TREE, 'build', 'Release', 'vornik_sourcemap.node'));
  fs.mkdirSync(path.join(TREE, 'build-wasm', 'Release'), { recursive: true });
  fs.copyFileSync(wasm, path.join(TREE, 'build-wasm', 'Release', 'vornik_sourcemap.wasm'));
}

// One timing in a fresh child; its result, or { error }. Under Wine the
// child's output goes to a file: a node.exe writing to a pipe fails there.
function timeOnce(run, node, caseName) {
  const job = JSON.stringify({ kind: 'time', contestant: run.contestant, case: caseName, quick: false });
  const out = path.join(TREE, 'child.out');
  let status;
  if (run.wine) {
    const fd = fs.openSync(out, 'w');
    try {
      status = spawnSync(WINE, [node, '--expose-gc', 'bench/child.js', job], { cwd: TREE, stdio: ['ignore', fd, fd] }).status;
    } finally {
      fs.closeSync(fd);
    }
  } else {
    const r = spawnSync(process.execPath, ['--expose-gc', path.join(__dirname, 'child.js'), job], { cwd: ROOT, encoding: 'utf8' });
    status = r.status;
    fs.writeFileSync(out, r.stdout + r.stderr);
  }
  const last = fs.readFileSync(out, 'utf8').trim().split('\n').pop();
  try {
    const answer = JSON.parse(last);
    return answer.ok ? answer.result : { error: answer.error };
  } catch {
    return { error: `exit ${status}: ${last}` };
  }
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) / 2)];

function main() {
  const opts = parseArgs(process.argv.slice(2));
  const node = need(path.join(ROOT, 'tools', 'node-lines-windows', 'node_modules', opts.line, 'bin', 'node.exe'),
    'bash scripts/setup-windows');
  const cases = listCases(opts.chain).filter((c) => opts.chain || DEFAULT_CASES.includes(c.name));
  makeTree();
  spawnSync(WINE, ['--server-up'], { stdio: 'ignore' });
  const ms = new Map(cases.map((c) => [c.name, RUNS.map(() => [])]));
  try {
    for (let round = 0; round < opts.rounds; round++) {
      for (const c of cases) {
        RUNS.forEach((run, k) => {
          const result = timeOnce(run, node, c.name);
          if (result.error) throw new Error(`${c.name}, ${run.label}: ${result.error}`);
          ms.get(c.name)[k].push(result.ms);
          process.stderr.write(`  round ${round + 1}/${opts.rounds}  ${c.name.padEnd(22)} ${run.label.padEnd(24)} ${result.ms.toFixed(2)} ms\n`);
        });
      }
    }
  } finally {
    spawnSync(WINE, ['--server-down'], { stdio: 'ignore' });
    fs.rmSync(TREE, { recursive: true, force: true });
  }
  console.log(`\nms a run (every chain of the case merged and written once), median of ${opts.rounds} rounds; ` +
    `Windows: ${opts.line} under Wine\n`);
  console.log(`${'case'.padEnd(22)} ${RUNS.map((r) => r.label.padStart(24)).join(' ')} ${'wasm / native'.padStart(14)}`);
  for (const c of cases) {
    const [windows, wasm, linux] = ms.get(c.name).map(median);
    console.log(`${c.name.padEnd(22)} ${[windows, wasm, linux].map((x) => x.toFixed(2).padStart(24)).join(' ')} ` +
      `${(wasm / windows).toFixed(2).padStart(14)}`);
  }
}

try {
  main();
} catch (err) {
  console.error(`bench/wine.js: ${err.message}`);
  process.exit(1);
}
