'use strict';
// `npm run bench`: end-to-end merge of every corpus chain by each contestant
// (bench/contestants/), each measurement in a fresh child process
// (bench/child.js), in interleaved rounds:
//   round 1: for every case, ours, remapping, source-map-js, source-map, floor
//   round 2: the same, the order of the contestants rotated by one; ...
// Every figure is the median over the rounds of each child's median (see
// measure.js for what one child times). Before, between and after the rounds
// it runs the machine-speed check, and it reads the load average and the CPU
// time stolen from this VM, so that a noisy run shows as one. Then it measures
// the peak memory of one merge plus toString (memory.js), also interleaved.
//
// Options:
//   --chain <name>        only chains whose name or group contains <name>
//   --quick               one round and fewer runs (a first look, not for docs/benchmarks.md)
//   --rounds <n>          rounds of timing (3 by default, 1 with --quick)
//   --contestants <a,b>   only these contestants (ours and floor are always run; ours-standard
//                         runs only when named here)
//   --breakdown           also where ours's time goes, per phase (breakdown.js)
//   --core                afterwards run build/bench/core_bench if it is built
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { ROOT, listCases } = require('./corpus');
const { CONTESTANTS, ON_REQUEST, contestant } = require('./contestants');
const { buildPhaseAddon } = require('./breakdown');
const machine = require('./machine');
const report = require('./report');

// A child that runs longer than this is stopped, and its contestant is given
// up on that case for the rest of the run.
const CHILD_LIMIT_S = 180;
// The contestants whose memory is measured, and on which cases: chains of at
// least a megabyte, where the growth stands well above the granularity of
// pages and heap chunks.
const MEMORY_CONTESTANTS = ['ours', 'remapping', 'source-map-js', 'source-map'];
const MEMORY_MIN_BYTES = 1e6;

function parseArgs(argv) {
  const opts = { chain: null, quick: false, core: false, breakdown: false, rounds: null, contestants: CONTESTANTS };
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    if (arg === '--chain') opts.chain = argv[++i];
    else if (arg === '--quick') opts.quick = true;
    else if (arg === '--core') opts.core = true;
    else if (arg === '--breakdown') opts.breakdown = true;
    else if (arg === '--rounds') opts.rounds = Number(argv[++i]);
    else if (arg === '--contestants') {
      const wanted = new Set(['ours', 'floor', ...argv[++i].split(',')]);
      for (const name of wanted) contestant(name);
      opts.contestants = [...CONTESTANTS, ...ON_REQUEST].filter((name) => wanted.has(name));
    } else throw new Error(`unknown option ${arg}`);
  }
  if (opts.rounds === null) opts.rounds = opts.quick ? 1 : 3;
  if (!Number.isInteger(opts.rounds) || opts.rounds < 1) throw new Error('--rounds takes a whole number of at least 1');
  return opts;
}

// Whether contestant `name` runs on case `c`: a tree's case only for those
// that can load its maps.
function runsOn(name, c) {
  return !c.tree || Boolean(contestant(name).trees);
}

// Runs one job in a fresh child; gives { ok, result } or { ok: false, error }.
function runChild(job) {
  const started = Date.now();
  const r = spawnSync(process.execPath, ['--expose-gc', path.join(__dirname, 'child.js'), JSON.stringify(job)], {
    cwd: ROOT,
    encoding: 'utf8',
    timeout: CHILD_LIMIT_S * 1000,
    killSignal: 'SIGKILL',
    maxBuffer: 64 * 1024 * 1024,
  });
  const seconds = (Date.now() - started) / 1000;
  if (r.error && r.error.code === 'ETIMEDOUT') return { ok: false, gaveUp: true, error: `gave up (> ${CHILD_LIMIT_S} s)`, seconds };
  const last = (r.stdout || '').trim().split('\n').pop();
  try {
    const answer = JSON.parse(last);
    return answer.ok ? { ...answer, seconds } : { ok: false, error: `failed: ${answer.error}`, seconds };
  } catch {
    const why = (r.stderr || '').trim().split('\n').find((line) => /Error|error/.test(line)) || `exit ${r.status ?? r.signal}`;
    return { ok: false, error: `failed: ${why}`, seconds };
  }
}

function rotate(list, by) {
  const k = by % list.length;
  return [...list.slice(k), ...list.slice(0, k)];
}

function progress(text) {
  process.stderr.write(`  ${text}\n`);
}

// The timing rounds; with --breakdown, the phase-timing child of each case
// runs in each round too, beside the contestants, so that both see the same
// machine. Returns the results per case and contestant, one entry per round.
function timingRounds(cases, opts, noise, phaseAddon) {
  const results = new Map(cases.map((c) => [c.name, new Map()]));
  const breakdowns = new Map(cases.map((c) => [c.name, []]));
  const giveUp = new Map();
  for (let round = 0; round < opts.rounds; round++) {
    const order = rotate(opts.contestants, round);
    for (const c of cases) {
      for (const name of order) {
        const key = `${c.name}\0${name}`;
        const cell = results.get(c.name);
        if (!cell.has(name)) cell.set(name, []);
        if (giveUp.has(key) || !runsOn(name, c)) continue;
        const r = runChild({ kind: 'time', contestant: name, case: c.name, quick: opts.quick });
        cell.get(name).push(r);
        if (!r.ok) giveUp.set(key, r.error);
        progress(`round ${round + 1}/${opts.rounds}  ${c.name.padEnd(22)} ${name.padEnd(14)} ` +
          `${r.ok ? `${r.result.ms.toFixed(2)} ms` : r.error}  (${r.seconds.toFixed(1)} s)`);
      }
      if (phaseAddon && !c.tree) {
        const r = runChild({ kind: 'breakdown', case: c.name, addon: phaseAddon, quick: opts.quick });
        breakdowns.get(c.name).push(r);
        progress(`round ${round + 1}/${opts.rounds}  ${c.name.padEnd(22)} ${'phases'.padEnd(14)} ${r.ok ? 'done' : r.error}`);
      }
    }
    noise.push(checkpoint(`after round ${round + 1}`));
  }
  return { results, breakdowns, giveUp };
}

// Peak memory of one merge, for the large cases of one chain, interleaved like
// the timing (as many repetitions as rounds); contestants that gave up on a
// case are not asked again.
function memoryRounds(cases, opts, giveUp) {
  const names = MEMORY_CONTESTANTS.filter((name) => opts.contestants.includes(name));
  const single = cases.filter((c) => c.chains.length === 1 && c.inputBytes >= MEMORY_MIN_BYTES);
  const results = new Map(single.map((c) => [c.name, new Map(names.map((n) => [n, []]))]));
  for (let round = 0; round < opts.rounds; round++) {
    for (const c of single) {
      for (const name of rotate(names, round)) {
        if (giveUp.has(`${c.name}\0${name}`) || !runsOn(name, c)) continue;
        const r = runChild({ kind: 'memory', contestant: name, case: c.name });
        results.get(c.name).get(name).push(r);
        progress(`memory ${round + 1}/${opts.rounds}  ${c.name.padEnd(21)} ${name.padEnd(14)} ` +
          `${r.ok ? `${(r.result.growthBytes / 1e6).toFixed(1)} MB` : r.error}`);
      }
    }
  }
  return results;
}

// A point of the noise table: the speed check in a fresh child, load average
// and CPU ticks.
function checkpoint(label) {
  const speed = runChild({ kind: 'speed' });
  return { label, speed: speed.ok ? speed.result : null, ...machine.snapshot() };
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

function main() {
  const opts = parseArgs(process.argv.slice(2));
  const cases = listCases(opts.chain);
  const phaseAddon = opts.breakdown ? buildPhaseAddon(ROOT) : null;
  const started = new Date();
  const noise = [checkpoint('start')];
  const timing = timingRounds(cases, opts, noise, phaseAddon);
  const memory = memoryRounds(cases, opts, timing.giveUp);
  noise.push(checkpoint('end'));

  report.printHeader({ machine: machine.describe(), started, opts, limitS: CHILD_LIMIT_S });
  report.printNoise(noise);
  report.printWaiting(cases, timing.results);
  const rows = report.summarise(cases, opts.contestants, timing.results);
  report.printTimes(rows, opts.contestants);
  report.printWasm(rows, opts.contestants);
  report.printDropIn(rows, opts.contestants);
  report.printPerMerge(rows, opts.contestants);
  report.printTrees(rows);
  report.printRounds(rows, opts.contestants);
  report.printMemory(cases, memory);
  if (phaseAddon) report.printBreakdown(rows, timing.breakdowns);
  console.log(`\nthe whole run took ${((Date.now() - started.getTime()) / 60000).toFixed(1)} min`);
  if (opts.core) runCoreBench();
}

try {
  main();
} catch (err) {
  console.error(`bench: ${err.message}`);
  process.exit(1);
}
