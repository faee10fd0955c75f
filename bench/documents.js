'use strict';
// What giving a merged map back costs: toString, toUrl and toBuffer of one
// map, each beside the least the host takes to make the same value from the
// same bytes (its yardstick):
//   toString   a one-byte string of the document's bytes, buf.toString('latin1')
//   toUrl      the same of the URL's bytes
//   toBuffer   a copy of the document's bytes, Buffer.from(buf)
// Each map is merged once; a sample is k calls in a row, then a full
// collection and a turn of the event loop, less the same on the idle heap
// (measure.js), so it also pays for freeing what the calls made. The samples
// of every add-on and yardstick are interleaved, one of each in turn. Each
// cell is the whole per call, the calls alone beside it.
//
//   node --expose-gc bench/documents.js [--chain <name>]... [--addon a.node,b.node] [--samples n]
//   node bench/documents.js --lines 20,22,24 [...]   each pinned line (tools/node-lines), in turn
// --addon compares builds (the package's own add-on by default); a build
// without toBuffer leaves its cells empty.
const path = require('node:path');
const { loadTexts } = require('./corpus');
const { makeRun, sample, perRun, median, runsFor } = require('./measure');
const { runOnLine } = require('./on_lines');

const DEFAULT_CHAINS = ['bundle-10mb-3-steps', 'bundle-5mb-3-steps', 'bundle-1mb-esbuild', 'chain-12-steps'];
const WARMUP_SAMPLES = 2;
const MEMBERS = ['toString', 'toUrl', 'toBuffer'];

function parseArgs(argv) {
  const opts = { chains: [], addons: null, samples: 15, lines: null };
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    if (arg === '--chain') opts.chains.push(argv[++i]);
    else if (arg === '--addon') opts.addons = argv[++i].split(',').map((file) => path.resolve(file));
    else if (arg === '--samples') opts.samples = Number(argv[++i]);
    else if (arg === '--lines') opts.lines = argv[++i].split(',');
    else throw new Error(`unknown option ${arg}`);
  }
  if (!Number.isInteger(opts.samples) || opts.samples < 1) throw new Error('--samples takes a whole number of at least 1');
  if (opts.chains.length === 0) opts.chains = DEFAULT_CHAINS;
  return opts;
}

// The timed calls of one chain: each add-on's members, and the yardsticks.
function contenders(chain, addons) {
  const [texts] = loadTexts(chain);
  const list = [];
  let documentBytes = null;
  let urlBytes = null;
  addons.forEach((file, a) => {
    const { SourceMap } = require(file);
    const map = SourceMap.mergeMaps(texts);
    documentBytes ??= Buffer.from(map.toString());
    urlBytes ??= Buffer.from(map.toUrl());
    for (const member of MEMBERS) {
      if (typeof map[member] !== 'function') continue;
      list.push({ label: `${member} ${a}`, member, addon: a, call: () => map[member]() });
    }
  });
  list.push({ label: 'toString yardstick', member: 'toString', call: () => documentBytes.toString('latin1') });
  list.push({ label: 'toUrl yardstick', member: 'toUrl', call: () => urlBytes.toString('latin1') });
  list.push({ label: 'toBuffer yardstick', member: 'toBuffer', call: () => Buffer.from(documentBytes) });
  return { list, documentBytes: documentBytes.length };
}

async function measureChain(chain, opts) {
  const addons = opts.addons ?? [path.resolve(__dirname, '..')];
  const { list, documentBytes } = contenders(chain, addons);
  for (const c of list) {
    c.run = makeRun(c.call, 1, false);
    const first = await sample(c.run, 1, false);
    c.k = runsFor(first.work);
    c.samples = [];
  }
  for (let s = 0; s < WARMUP_SAMPLES + opts.samples; s++) {
    for (const c of list) {
      const taken = await sample(c.run, c.k, false);
      if (s >= WARMUP_SAMPLES) c.samples.push(taken);
    }
  }
  for (const c of list) {
    const runs = perRun(c.samples);
    c.ms = median(runs.map((r) => r.total));
    c.workMs = median(runs.map((r) => r.work));
  }
  return { chain, documentBytes, addons, list };
}

function print(node, result) {
  const { chain, documentBytes, addons, list } = result;
  console.log(`${node}  ${chain}  document ${(documentBytes / 1e6).toFixed(2)} MB`);
  for (const member of MEMBERS) {
    const yardstick = list.find((c) => c.member === member && c.addon === undefined);
    const cells = addons.map((file, a) => {
      const c = list.find((x) => x.member === member && x.addon === a);
      return c ? `${c.ms.toFixed(3)} ms (${(c.ms / yardstick.ms).toFixed(2)}×; calls ${c.workMs.toFixed(3)})` : '-';
    });
    console.log(`  ${member.padEnd(9)} yardstick ${yardstick.ms.toFixed(3)} ms (calls ${yardstick.workMs.toFixed(3)})  ${cells.join('  ')}`);
  }
}

function runLines(opts) {
  const args = ['--samples', String(opts.samples)];
  for (const chain of opts.chains) args.push('--chain', chain);
  if (opts.addons) args.push('--addon', opts.addons.join(','));
  for (const line of opts.lines) process.stdout.write(runOnLine(__filename, line, args));
}

async function main() {
  const opts = parseArgs(process.argv.slice(2));
  if (opts.lines) return runLines(opts);
  if (!global.gc) throw new Error('run it with node --expose-gc');
  if (opts.addons) console.log(opts.addons.map((file, a) => `${a}: ${file}`).join('\n'));
  for (const chain of opts.chains) print(`Node.js ${process.versions.node}`, await measureChain(chain, opts));
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
