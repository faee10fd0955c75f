'use strict';
// `npm run bench`: end-to-end merge of every corpus chain, side by side in one
// process:
//   ours       SourceMap.mergeMaps(texts).toString()
//   remapping  remapping(texts, () => null).toString()
//   floor      what moving the data costs at least: every input string copied
//              out of JavaScript once (as UTF-8) and the output string created
//              once from bytes of the output's size (as Latin-1 where the
//              output is ASCII, the cheapest way V8 takes such bytes).
// Each figure is the median of repeated runs after warm-up.
//
// Options:
//   --chain <name>   only chains whose name or group contains <name>
//   --quick          fewer runs (for a first look, not for the README)
//   --core           afterwards run build/bench/core_bench if it is built
//   --breakdown      time per phase (needs a build that reports phases)
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const remappingModule = require('@jridgewell/remapping');

const remapping = remappingModule.default || remappingModule;
const ROOT = path.resolve(__dirname, '..');

function parseArgs(argv) {
  const opts = { chain: null, quick: false, core: false, breakdown: false };
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--chain') opts.chain = argv[++i];
    else if (argv[i] === '--quick') opts.quick = true;
    else if (argv[i] === '--core') opts.core = true;
    else if (argv[i] === '--breakdown') opts.breakdown = true;
    else throw new Error(`unknown option ${argv[i]}`);
  }
  return opts;
}

// The corpus as benchmark cases: each large chain alone, the small chains as
// one case of many independent merges.
function loadCases(filter) {
  const manifest = path.join(ROOT, 'corpus', 'manifest.json');
  if (!fs.existsSync(manifest)) throw new Error('corpus/manifest.json not found; run `npm run corpus` first');
  const cases = new Map();
  for (const chain of JSON.parse(fs.readFileSync(manifest, 'utf8')).chains) {
    if (filter && !chain.name.includes(filter) && !chain.group.includes(filter)) continue;
    const texts = chain.maps.map((m) => fs.readFileSync(path.join(ROOT, 'corpus', m), 'utf8'));
    if (!cases.has(chain.group)) cases.set(chain.group, { name: chain.group, steps: chain.steps, chains: [] });
    cases.get(chain.group).chains.push(texts);
  }
  return [...cases.values()];
}

// Median time in ms of fn(), after warm-up. Runs until both a minimum count
// and a minimum total time are reached (or the maximum count).
function measure(fn, { quick }) {
  const warm = quick ? 1 : 3;
  const minRuns = quick ? 3 : 7;
  const maxRuns = quick ? 15 : 51;
  const minMs = quick ? 300 : 1500;
  for (let i = 0; i < warm; i++) fn();
  const times = [];
  let total = 0;
  while (times.length < maxRuns && (times.length < minRuns || total < minMs)) {
    if (global.gc) global.gc();
    const t = process.hrtime.bigint();
    fn();
    const ms = Number(process.hrtime.bigint() - t) / 1e6;
    times.push(ms);
    total += ms;
  }
  times.sort((a, b) => a - b);
  return times[times.length >> 1];
}

function benchCase(SourceMap, c, opts) {
  const inputBytes = c.chains.reduce((n, texts) => n + texts.reduce((m, t) => m + Buffer.byteLength(t), 0), 0);
  const outputs = c.chains.map((texts) => Buffer.from(SourceMap.mergeMaps(texts).toString()));
  const encodings = outputs.map((b) => (b.every((byte) => byte < 0x80) ? 'latin1' : 'utf8'));
  let sink = 0;
  const ours = measure(() => {
    for (const texts of c.chains) sink += SourceMap.mergeMaps(texts).toString().length;
  }, opts);
  const theirs = measure(() => {
    for (const texts of c.chains) sink += remapping(texts, () => null).toString().length;
  }, opts);
  const floor = measure(() => {
    for (let i = 0; i < c.chains.length; i++) {
      for (const t of c.chains[i]) sink += Buffer.from(t, 'utf8').length;
      sink += outputs[i].toString(encodings[i]).length;
    }
  }, opts);
  if (sink === 0) throw new Error('nothing was merged');
  return { name: c.name, merges: c.chains.length, steps: c.steps, inputBytes, ours, theirs, floor };
}

function machine() {
  const cpus = os.cpus();
  return `${cpus[0].model.trim()}, ${os.availableParallelism()} cores available, ` +
    `${(os.totalmem() / 2 ** 30).toFixed(0)} GiB, Linux ${os.release()}, Node.js ${process.version}`;
}

function printTable(rows) {
  const fmt = (x, d = 1) => x.toFixed(d);
  console.log('| Chain | Maps | Input MB | ours ms | ours MB/s | remapping ms | remapping MB/s | vs remapping | floor ms | ours / floor |');
  console.log('|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|');
  for (const r of rows) {
    const mb = r.inputBytes / 1e6;
    const name = r.merges > 1 ? `${r.name} (${r.merges} merges, per merge ${fmt((r.ours / r.merges) * 1000, 0)} µs vs ${fmt((r.theirs / r.merges) * 1000, 0)} µs)` : r.name;
    const maps = r.merges > 1 ? `${r.steps} each` : String(r.steps);
    console.log(`| ${name} | ${maps} | ${fmt(mb, 2)} | ${fmt(r.ours, 2)} | ${fmt(mb / (r.ours / 1000), 0)} | ${fmt(r.theirs, 1)} | ` +
      `${fmt(mb / (r.theirs / 1000), 0)} | ${fmt(r.theirs / r.ours, 1)}× | ${fmt(r.floor, 2)} | ${fmt(r.ours / r.floor, 2)}× |`);
  }
}

function runCoreBench() {
  const exe = path.join(ROOT, 'build', 'bench', 'core_bench');
  if (!fs.existsSync(exe)) {
    console.log('\n(core_bench is not built; `bash scripts/setup` builds it)');
    return;
  }
  console.log(`\n${path.relative(ROOT, exe)}`);
  spawnSync(exe, [], { stdio: 'inherit', cwd: ROOT });
}

// The phase-timing build: the same add-on compiled with VORNIK_PHASE_TIMES,
// which also exports phaseTimes() (milliseconds per phase since the last call).
function phaseBuild() {
  const dir = path.join(ROOT, 'build-phases');
  const run = (args) => {
    const r = spawnSync('cmake', args, { cwd: ROOT, stdio: ['ignore', 'ignore', 'inherit'] });
    if (r.status !== 0) throw new Error(`cmake ${args.join(' ')} failed`);
  };
  if (!fs.existsSync(path.join(dir, 'build.ninja'))) {
    run(['-S', '.', '-B', dir, '-G', 'Ninja', '-DCMAKE_BUILD_TYPE=Release', '-DVORNIK_PHASE_TIMES=ON',
      '-DVORNIK_BUILD_TESTS=OFF', '-DVORNIK_BUILD_BENCH=OFF']);
  }
  run(['--build', dir, '--target', 'vornik_addon']);
  return require(path.join(dir, 'Release', 'vornik_sourcemap.node'));
}

// Median milliseconds per phase of mergeMaps(texts).toString() for each case.
function printBreakdown(cases, opts) {
  const addon = phaseBuild();
  const phases = ['readStrings', 'parse', 'decode', 'chain', 'encode', 'writeDocument', 'createString'];
  console.log('\ntime per phase, ms (median of repeated runs; parse and decode run on the pool)\n');
  console.log(`| Chain | ${phases.join(' | ')} | total |`);
  console.log(`|---|${phases.map(() => '---:').join('|')}|---:|`);
  for (const c of cases) {
    const runs = [];
    const count = opts.quick ? 5 : 15;
    for (let i = 0; i < count + 2; i++) {
      addon.phaseTimes();
      for (const texts of c.chains) addon.SourceMap.mergeMaps(texts).toString();
      if (i >= 2) runs.push(addon.phaseTimes());
    }
    const median = (xs) => xs.slice().sort((a, b) => a - b)[xs.length >> 1];
    const cells = phases.map((p) => median(runs.map((r) => r[p])));
    const total = cells.reduce((a, b) => a + b, 0);
    console.log(`| ${c.name} | ${cells.map((x) => x.toFixed(2)).join(' | ')} | ${total.toFixed(2)} |`);
  }
}

function main() {
  const opts = parseArgs(process.argv.slice(2));
  const { SourceMap } = require('..');
  if (!global.gc) console.log('(run with node --expose-gc for steadier figures; `npm run bench` does)');
  const cases = loadCases(opts.chain);
  console.log(`machine: ${machine()}`);
  console.log(`median of repeated runs after warm-up${opts.quick ? ' (--quick)' : ''}\n`);
  const rows = [];
  for (const c of cases) {
    rows.push(benchCase(SourceMap, c, opts));
    process.stderr.write(`  ${c.name} done\n`);
  }
  printTable(rows);
  if (opts.breakdown) printBreakdown(cases, opts);
  if (opts.core) runCoreBench();
}

try {
  main();
} catch (err) {
  console.error(`bench: ${err.message}`);
  process.exit(1);
}
