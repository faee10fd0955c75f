'use strict';
// The drop-in's cost per call on the small chains, before against after:
// each checkout given (its lib/remapping_call.js bound to its own add-on)
// beside @jridgewell/remapping on the same objects, in one process, their
// samples interleaved (remapping, then each checkout, sample by sample), so
// that the ratios hold however the shared machine moves.
//
// A sample is every chain of the case merged once and, unless --merge-only,
// given toString(); then a full collection and a turn of the event loop, less
// the same on the idle heap (measure.js). The figure is the median over the
// samples, in µs per merge.
//
//   node --expose-gc bench/drop_in_cost.js                          this checkout, native
//   node --expose-gc bench/drop_in_cost.js --roots /tmp/before,.    two checkouts (or snapshots of lib/ and the builds)
//   node bench/drop_in_cost.js --lines 20,26 --wasm                 each pinned line, the WebAssembly builds
//   --case <name,...>  corpus cases (small,small-2-steps)   --samples <n>  (15)   --merge-only  no toString()
const path = require('node:path');
const { loadTexts } = require('./corpus');
const { makeRun, sample, perRun, median, runsFor } = require('./measure');
const { runOnLine } = require('./on_lines');

const WARMUP_SAMPLES = 3;

function parseArgs(argv) {
  const opts = { roots: [path.resolve(__dirname, '..')], cases: ['small', 'small-2-steps'], samples: 15, lines: null,
    wasm: false, mergeOnly: false, forwarded: [] };
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    if (arg === '--lines') {
      opts.lines = argv[++i].split(',');
      continue;
    }
    if (arg === '--roots') opts.roots = argv[++i].split(',').map((root) => path.resolve(root));
    else if (arg === '--case') opts.cases = argv[++i].split(',');
    else if (arg === '--samples') opts.samples = Number(argv[++i]);
    else if (arg === '--wasm') opts.wasm = true;
    else if (arg === '--merge-only') opts.mergeOnly = true;
    else throw new Error(`unknown option ${arg}`);
    // What a run on another line is given: the arguments but --lines, the roots made absolute.
    opts.forwarded.push(arg);
    if (arg === '--roots') opts.forwarded.push(opts.roots.join(','));
    else if (arg !== '--wasm' && arg !== '--merge-only') opts.forwarded.push(argv[i]);
  }
  if (!Number.isInteger(opts.samples) || opts.samples < 1) throw new Error('--samples takes a whole number of at least 1');
  return opts;
}

// remapping(input, loader) of a checkout: its lib/remapping_call.js on its
// native add-on, or on its WebAssembly build.
function dropInOf(root, wasm) {
  const { bindRemapping } = require(path.join(root, 'lib', 'remapping_call.js'));
  if (!wasm) return bindRemapping(require(path.join(root, 'build', 'Release', 'vornik_sourcemap.node')).SourceMap);
  const { loadWasmAddon } = require('../lib/wasm/node');
  const file = path.join(root, 'build-wasm', 'Release', 'vornik_sourcemap.wasm');
  return bindRemapping(loadWasmAddon({ file }).addon.SourceMap);
}

// µs per merge of each contestant on one case, their samples interleaved.
async function measureCase(name, contestants, opts) {
  const chains = loadTexts(name).map((texts) => texts.map((text) => JSON.parse(text)));
  const expected = contestants[0].remap(chains[0], () => null).toString();
  const runs = contestants.map(({ label, remap }) => {
    if (remap(chains[0], () => null).toString() !== expected) throw new Error(`${label} differs from remapping`);
    const merge = opts.mergeOnly
      ? (i) => remap(chains[i], () => null).mappings
      : (i) => remap(chains[i], () => null).toString();
    return makeRun(merge, chains.length, false);
  });
  const first = await sample(runs[0], 1, false);
  const k = runsFor(first.work);
  const samples = contestants.map(() => []);
  for (let s = 0; s < WARMUP_SAMPLES + opts.samples; s++) {
    for (let c = 0; c < contestants.length; c++) {
      const taken = await sample(runs[c], k, false);
      if (s >= WARMUP_SAMPLES) samples[c].push(taken);
    }
  }
  const usPerMerge = (c) => (median(perRun(samples[c]).map((r) => r.total)) * 1000) / chains.length;
  return contestants.map(({ label }, c) => ({ label, us: usPerMerge(c) }));
}

async function measureHere(opts) {
  const remappingModule = require('@jridgewell/remapping');
  const contestants = [{ label: '@jridgewell/remapping', remap: remappingModule.default || remappingModule }];
  for (const root of opts.roots) contestants.push({ label: `${root}${opts.wasm ? ' (wasm)' : ''}`, remap: dropInOf(root, opts.wasm) });
  const what = opts.mergeOnly ? 'merge' : 'merge + toString()';
  console.log(`Node.js ${process.versions.node}: µs per ${what}, the median of ${opts.samples} interleaved samples`);
  for (const name of opts.cases) {
    const results = await measureCase(name, contestants, opts);
    const peer = results[0].us;
    for (const r of results) {
      const ratio = r === results[0] ? '' : `  ${(peer / r.us).toFixed(2)}× remapping`;
      console.log(`  ${name.padEnd(14)} ${r.us.toFixed(1).padStart(7)} µs${ratio.padEnd(18)}  ${r.label}`);
    }
  }
}

async function main() {
  const opts = parseArgs(process.argv.slice(2));
  if (opts.lines) {
    for (const line of opts.lines) process.stdout.write(runOnLine(__filename, line, opts.forwarded));
    return;
  }
  if (!global.gc) throw new Error('run it with node --expose-gc');
  await measureHere(opts);
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
