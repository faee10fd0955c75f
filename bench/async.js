'use strict';
// mergeMapsAsync against mergeMaps, on the corpus (npm run corpus), each
// case in a fresh child process, the two sides interleaved run by run:
//
//   delay       bundle-10mb-3-steps merged while a timer ticks: the event
//               loop's longest delay during each merge (perf_hooks
//               monitorEventLoopDelay, 1 ms resolution; an idle loop shows
//               about 1.1 ms) and the merge's time, without toString
//   throughput  the 200 chains of small-2-steps: mergeMaps on each in a
//               loop, against mergeMapsAsync on all 200 at once; each
//               result's toString() taken
//   tree        tree-500 read from disk: mergeMaps with a load that reads
//               each map with readFileSync, against mergeMapsAsync with
//               fs.promises.readFile; then mergeFromFile against
//               mergeFromFileAsync on its app.js. Each with the files in
//               the page cache, and with them dropped from it first
//               (posix_fadvise, through python3) where that can be done
//
//   node bench/async.js [--case delay|throughput|tree] [--runs <n>]
// It prints a Markdown table per case: the median and range over the runs.
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { monitorEventLoopDelay } = require('node:perf_hooks');
const { ROOT, loadTexts } = require('./corpus');

const CASES = ['delay', 'throughput', 'tree'];
const CORPUS = path.join(ROOT, 'corpus');

function parseArgs(argv) {
  const opts = { cases: CASES, runs: 9, child: null };
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--case') opts.cases = [argv[++i]];
    else if (argv[i] === '--runs') opts.runs = Number(argv[++i]);
    else if (argv[i] === '--child') opts.child = argv[++i];
    else throw new Error(`unknown option ${argv[i]}`);
  }
  for (const c of opts.cases) if (!CASES.includes(c)) throw new Error(`no case ${c}: ${CASES.join(', ')}`);
  if (!Number.isInteger(opts.runs) || opts.runs < 1) throw new Error('--runs takes a whole number of at least 1');
  return opts;
}

const now = () => performance.now();
const turn = () => new Promise((resolve) => { setImmediate(resolve); });
const sleep = (ms) => new Promise((resolve) => { setTimeout(resolve, ms); });

// The longest delay of the event loop (ms) while `work` runs, and its time.
async function delayDuring(work) {
  await sleep(20);
  const histogram = monitorEventLoopDelay({ resolution: 1 });
  histogram.enable();
  // Something for the event loop to be late for.
  const ticker = setInterval(() => {}, 1);
  await sleep(3);
  const t0 = now();
  await work();
  const ms = now() - t0;
  await sleep(3);
  clearInterval(ticker);
  histogram.disable();
  return { delay: histogram.max / 1e6, ms };
}

async function delayCase(SourceMap, runs) {
  const [texts] = loadTexts('bundle-10mb-3-steps');
  // The merge alone: toString is synchronous either way (a copy).
  const sides = {
    mergeMapsAsync: async () => SourceMap.mergeMapsAsync(texts),
    mergeMaps: async () => SourceMap.mergeMaps(texts),
  };
  return interleave(sides, runs, delayDuring);
}

async function throughputCase(SourceMap, runs) {
  const chains = loadTexts('small-2-steps');
  const sides = {
    'mergeMapsAsync, all at once': () => Promise.all(chains.map(async (texts) => (await SourceMap.mergeMapsAsync(texts)).toString())),
    'mergeMaps in a loop': async () => chains.map((texts) => SourceMap.mergeMaps(texts).toString()),
  };
  return interleave(sides, runs, async (work) => {
    await sleep(5);
    const t0 = now();
    await work();
    const ms = now() - t0;
    return { ms, perSecond: (chains.length / ms) * 1000 };
  });
}

// Drops the files from the page cache; false where that cannot be done.
function evict(files) {
  const code = 'import os,sys\nfor f in sys.argv[1:]:\n fd=os.open(f,os.O_RDONLY)\n os.posix_fadvise(fd,0,0,os.POSIX_FADV_DONTNEED)\n os.close(fd)';
  const run = spawnSync('python3', ['-c', code, ...files]);
  return run.status === 0;
}

async function treeCase(SourceMap, runs) {
  const { mergeFromFile, mergeFromFileAsync } = require('../lib/files');
  const chain = JSON.parse(fs.readFileSync(path.join(CORPUS, 'manifest.json'), 'utf8')).chains.find((c) => c.group === 'tree-500');
  const texts = chain.maps.map((file) => fs.readFileSync(path.join(CORPUS, file), 'utf8'));
  const maps = new Map(Object.entries(chain.loads).map(([source, file]) => [source, path.join(CORPUS, file)]));
  const folder = path.join(CORPUS, 'tree-500');
  const everyFile = fs.readdirSync(folder, { recursive: true }).map((f) => path.join(folder, f))
    .filter((f) => fs.statSync(f).isFile());
  const syncLoad = (source) => (maps.has(source) ? fs.readFileSync(maps.get(source), 'utf8') : null);
  const asyncLoad = (source) => (maps.has(source) ? fs.promises.readFile(maps.get(source), 'utf8') : null);
  const app = path.join(folder, 'app.js');
  const sides = {
    'mergeMaps, load with readFileSync': async () => SourceMap.mergeMaps(texts, { load: syncLoad }).toString(),
    'mergeMapsAsync, load with fs.promises.readFile': async () => (await SourceMap.mergeMapsAsync(texts, { load: asyncLoad })).toString(),
    mergeFromFile: async () => mergeFromFile(app).toString(),
    mergeFromFileAsync: async () => (await mergeFromFileAsync(app)).toString(),
  };
  const canEvict = evict(everyFile);
  const result = {};
  for (const cache of canEvict ? ['in the page cache', 'dropped from it'] : ['in the page cache']) {
    const timed = await interleave(sides, runs, async (work) => {
      if (cache !== 'in the page cache') evict(everyFile);
      await sleep(5);
      const t0 = now();
      await work();
      return { ms: now() - t0 };
    });
    for (const [side, figures] of Object.entries(timed)) result[`${side}, files ${cache}`] = figures;
  }
  if (!canEvict) result.note = 'python3 with os.posix_fadvise is needed to drop the files from the page cache';
  return result;
}

// Runs each side `runs` times, the sides in turn (their order rotated each
// run), one warm-up run each first; the figures of each side, by name.
async function interleave(sides, runs, measure) {
  const names = Object.keys(sides);
  for (const name of names) await measure(sides[name]);
  const figures = Object.fromEntries(names.map((name) => [name, []]));
  for (let r = 0; r < runs; r++) {
    for (let k = 0; k < names.length; k++) {
      const name = names[(k + r) % names.length];
      figures[name].push(await measure(sides[name]));
      await turn();
    }
  }
  return figures;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function summary(list, key, digits) {
  const values = list.map((f) => f[key]);
  return `${median(values).toFixed(digits)} (${Math.min(...values).toFixed(digits)}–${Math.max(...values).toFixed(digits)})`;
}

const TABLES = {
  delay: ['longest delay of the event loop, ms', 'delay', 2, 'merge, ms', 'ms', 1],
  throughput: ['chains a second', 'perSecond', 0, 'all 200, ms', 'ms', 1],
  tree: ['wall time, ms', 'ms', 1],
};

function print(name, result) {
  const [title, key, digits, title2, key2, digits2] = TABLES[name];
  console.log(`\n### ${name}\n`);
  console.log(`| | ${title} |${title2 ? ` ${title2} |` : ''}`);
  console.log(`|---|---|${title2 ? '---|' : ''}`);
  for (const [side, list] of Object.entries(result)) {
    if (side === 'note') continue;
    console.log(`| ${side} | ${summary(list, key, digits)} |${title2 ? ` ${summary(list, key2, digits2)} |` : ''}`);
  }
  if (result.note) console.log(`\n${result.note}`);
}

async function child(name, runs) {
  const { SourceMap } = require('..');
  const cases = { delay: delayCase, throughput: throughputCase, tree: treeCase };
  process.stdout.write(JSON.stringify(await cases[name](SourceMap, runs)));
}

function main() {
  const opts = parseArgs(process.argv.slice(2));
  if (opts.child) return child(opts.child, opts.runs);
  console.log(`Node.js ${process.versions.node}, ${new Date().toISOString().slice(0, 10)}, load ${require('node:os').loadavg()[0].toFixed(1)}`);
  for (const name of opts.cases) {
    const run = spawnSync(process.execPath, [__filename, '--child', name, '--runs', String(opts.runs)],
      { cwd: ROOT, encoding: 'utf8', maxBuffer: 1 << 24 });
    if (run.status !== 0) throw new Error(`${name}: ${run.stderr}`);
    print(name, JSON.parse(run.stdout));
  }
  return undefined;
}

Promise.resolve(main()).catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
