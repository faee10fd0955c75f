'use strict';
// The fixed cost of a merge from Node: SourceMap.mergeMaps([last, first])
// .toString() of two one-segment maps, where the per-segment work is nil and
// what is left is the call, the binding, the object's life and the native
// work of a merge (BM_MergeTinyChain of core_bench times the last alone).
//
// A sample is N calls in a row, then a full collection and a turn of the
// event loop (where the finalizers of the objects run), less the same
// collection and turn on the idle heap; the figure is the median over the
// samples of that time per call (measure.js explains the method).
//
//   node --expose-gc bench/fixed_cost.js                  this line, the package's add-on
//   node bench/fixed_cost.js --lines 20,24,26             each pinned line (tools/node-lines), in turn
//   node bench/fixed_cost.js --addon a.node,b.node        add-ons interleaved, sample by sample (A/B)
//   --calls <n>  calls per sample (5000)   --samples <n>  samples (21)   --rounds <n>  rounds of --lines (1)
const path = require('node:path');
const { makeRun, sample, perRun, median } = require('./measure');
const { runOnLine } = require('./on_lines');

const LAST = JSON.stringify({ version: 3, sources: ['b.js'], names: [], mappings: 'AAAA' });
const FIRST = JSON.stringify({ version: 3, sources: ['a.js'], names: [], mappings: 'AAAA' });
const WARMUP_SAMPLES = 3;

function parseArgs(argv) {
  const opts = { calls: 5000, samples: 21, rounds: 1, lines: null, addons: null };
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    if (arg === '--calls') opts.calls = Number(argv[++i]);
    else if (arg === '--samples') opts.samples = Number(argv[++i]);
    else if (arg === '--rounds') opts.rounds = Number(argv[++i]);
    else if (arg === '--lines') opts.lines = argv[++i].split(',');
    else if (arg === '--addon') opts.addons = argv[++i].split(',').map((file) => path.resolve(file));
    else throw new Error(`unknown option ${arg}`);
  }
  for (const key of ['calls', 'samples', 'rounds']) {
    if (!Number.isInteger(opts[key]) || opts[key] < 1) throw new Error(`--${key} takes a whole number of at least 1`);
  }
  return opts;
}

// µs per call of each sample list: total, the calls alone, and the release
// (a sample's runs are its calls).
function summary(samples) {
  const calls = perRun(samples);
  const us = (key) => median(calls.map((c) => c[key])) * 1000;
  return { us: us('total'), workUs: us('work'), releaseUs: us('release') };
}

// Times each add-on in this process, their samples interleaved.
async function measureHere(opts) {
  const addons = opts.addons ?? [path.resolve(__dirname, '..')];
  const texts = [LAST, FIRST];
  const calls = addons.map((file) => {
    const { SourceMap } = require(file);
    return makeRun(() => SourceMap.mergeMaps(texts).toString(), 1, false);
  });
  const samples = addons.map(() => []);
  for (let s = 0; s < WARMUP_SAMPLES + opts.samples; s++) {
    for (let a = 0; a < addons.length; a++) {
      const taken = await sample(calls[a], opts.calls, false);
      if (s >= WARMUP_SAMPLES) samples[a].push(taken);
    }
  }
  return addons.map((file, a) => ({ addon: file, ...summary(samples[a]) }));
}

function print(node, results) {
  for (const r of results) {
    console.log(`${node}  ${r.us.toFixed(2)} µs per call (calls ${r.workUs.toFixed(2)}, release ${r.releaseUs.toFixed(2)})  ${r.addon}`);
  }
}

// Runs this script on each pinned line in turn, `rounds` times.
function runLines(opts) {
  const args = ['--calls', String(opts.calls), '--samples', String(opts.samples)];
  if (opts.addons) args.push('--addon', opts.addons.join(','));
  for (let round = 0; round < opts.rounds; round++) {
    for (const line of opts.lines) process.stdout.write(runOnLine(__filename, line, args));
  }
}

async function main() {
  const opts = parseArgs(process.argv.slice(2));
  if (opts.lines) return runLines(opts);
  if (!global.gc) throw new Error('run it with node --expose-gc');
  print(`Node.js ${process.versions.node}`, await measureHere(opts));
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
