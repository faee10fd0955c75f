'use strict';
// The tables of `npm run bench`, as Markdown, from the results of the children.
const { contestant } = require('./contestants');
const { median, SAMPLE_MS, SLOW_RUN_MS, PLANS } = require('./measure');
const { PHASES } = require('./breakdown');
const machine = require('./machine');

const PEERS = ['remapping', 'source-map-js', 'source-map'];

function ms(x) {
  if (x < 1) return x.toFixed(3);
  if (x < 10) return x.toFixed(2);
  if (x < 1000) return x.toFixed(1);
  return x.toFixed(0);
}

function table(head, rows, align) {
  console.log(`| ${head.join(' | ')} |`);
  console.log(`|${head.map((_, i) => (align && align[i] === 'l' ? '---' : '---:')).join('|')}|`);
  for (const row of rows) console.log(`| ${row.join(' | ')} |`);
}

function printHeader({ machine: described, started, opts, limitS }) {
  console.log(`machine: ${described}`);
  console.log(`started: ${started.toISOString()}; ${opts.rounds} round${opts.rounds > 1 ? 's' : ''}` +
    `${opts.quick ? ', --quick (fewer runs: a first look, not for docs/benchmarks.md)' : ''}`);
  console.log('\ncontestants, each in a fresh child process per case and round:');
  for (const name of opts.contestants) console.log(`  ${name.padEnd(14)} ${contestant(name).about}`);
  const plan = opts.quick ? PLANS.quick : PLANS.full;
  console.log(`
Each figure is the median over the rounds; in each child, the median over
samples after warm-up. A sample is k runs of the case (every chain merged once,
each output dropped when made; k so that a sample lasts about ${SAMPLE_MS} ms), then a
full garbage collection and one turn of the event loop (where Node runs the
finalizers of native objects), less the same collection with nothing left to
free: so a figure includes releasing what the merge made. A contestant whose
first run takes over ${SLOW_RUN_MS / 1000} s gets no further warm-up and ${plan.slowSamples} run${plan.slowSamples > 1 ? 's' : ''} (said in
its cell); a child that takes over ${limitS} s is stopped and the contestant given up
on that case.`);
}

// The speed check, load and CPU shares at each checkpoint; steal and busy are
// over the stretch since the previous checkpoint.
function printNoise(points) {
  console.log('\nnoise: the speed check (a fixed loop in a fresh child, median of 5, ms; lower is faster), ' +
    'the load average, and the shares of all CPU time since the previous point that were stolen from this VM ' +
    'and busy (this run included)\n');
  const rows = points.map((p, i) => {
    const share = i > 0 ? machine.cpuShare(points[i - 1].ticks, p.ticks) : null;
    return [
      p.label,
      p.speed ? `${ms(p.speed.ms)} (${ms(p.speed.minMs)}–${ms(p.speed.maxMs)})` : 'failed',
      p.load.map((x) => x.toFixed(2)).join(' '),
      share ? share.stealPct.toFixed(2) : '',
      share ? share.busyPct.toFixed(0) : '',
    ];
  });
  table(['point', 'speed check ms', 'load 1/5/15 min', 'steal %', 'busy %'], rows, ['l']);
  const whole = machine.cpuShare(points[0].ticks, points[points.length - 1].ticks);
  const speeds = points.filter((p) => p.speed).map((p) => p.speed.ms);
  if (whole) {
    console.log(`\nover the whole run: ${whole.stealPct.toFixed(2)}% of the CPU time stolen, ${whole.busyPct.toFixed(0)}% busy; ` +
      `speed check from ${ms(Math.min(...speeds))} to ${ms(Math.max(...speeds))} ms ` +
      `(${(100 * (Math.max(...speeds) / Math.min(...speeds) - 1)).toFixed(0)}% apart)`);
  }
}

// How long the measuring threads were runnable without a CPU, over all the
// timing children: what other processes on this VM took from the figures
// directly (steal, above, is what other VMs took).
function printWaiting(cases, results) {
  const all = [];
  for (const c of cases) {
    for (const [name, rounds] of results.get(c.name)) {
      rounds.forEach((r, i) => {
        if (r.ok && r.result.waitShare !== null) all.push({ share: r.result.waitShare, where: `${c.name}, ${name}, round ${i + 1}` });
      });
    }
  }
  if (all.length === 0) return;
  const worst = all.reduce((a, b) => (b.share > a.share ? b : a));
  console.log(`the measuring thread of a child waited for a CPU during ${(100 * median(all.map((x) => x.share))).toFixed(2)}% ` +
    `of its timed work (median over the ${all.length} timing children; /proc/thread-self/schedstat), ` +
    `at most ${(100 * worst.share).toFixed(2)}% (${worst.where})`);
}

// Per case and contestant: the median over the rounds that worked, each
// round's figure, and what to say about the cell.
function summarise(cases, names, results) {
  return cases.map((c) => {
    const cells = {};
    for (const name of names) {
      const rounds = results.get(c.name).get(name) || [];
      const ok = rounds.filter((r) => r.ok).map((r) => r.result);
      const failed = rounds.find((r) => !r.ok);
      const slow = ok.find((r) => r.slow);
      cells[name] = {
        ms: ok.length ? median(ok.map((r) => r.ms)) : null,
        rounds: rounds.map((r) => (r.ok ? r.result.ms : null)),
        error: failed ? failed.error : null,
        note: slow ? `${slow.samples} run${slow.samples > 1 ? 's' : ''}` : null,
        workMs: ok.length ? median(ok.map((r) => r.workMs)) : null,
        releaseMs: ok.length ? median(ok.map((r) => r.releaseMs)) : null,
      };
    }
    return { ...c, merges: c.chains.length, cells };
  });
}

// A cell of a contestant that did not run on the case (a tree's case) is empty.
function cell(x) {
  if (!x) return '';
  if (x.ms === null) return x.error ?? '';
  const notes = [x.note, x.error && `then ${x.error}`].filter(Boolean);
  return `${ms(x.ms)}${notes.length ? ` (${notes.join('; ')})` : ''}`;
}

function ratio(a, b) {
  return a && b && a.ms !== null && b.ms !== null ? `${(a.ms / b.ms).toFixed(2)}×` : '';
}

function printTimes(rows, names) {
  const peers = PEERS.filter((p) => names.includes(p));
  console.log('\nms per run of the case (all its merges); "vs X" is X\'s time over ours, "ours / floor" ours over the floor\'s\n');
  const head = ['Chain', 'Maps', 'Input MB', 'ours ms', 'ours MB/s', ...peers.map((p) => `${p} ms`), 'floor ms',
    ...peers.map((p) => `vs ${p}`), 'ours / floor'];
  table(head, rows.map((r) => {
    const ours = r.cells.ours;
    const mb = r.inputBytes / 1e6;
    return [
      r.merges > 1 ? `${r.name} (${r.merges} merges)` : r.name,
      r.merges > 1 ? `${r.steps} each` : String(r.steps),
      mb.toFixed(2),
      cell(ours),
      ours.ms ? (mb / (ours.ms / 1000)).toFixed(0) : '',
      ...peers.map((p) => cell(r.cells[p])),
      cell(r.cells.floor),
      ...peers.map((p) => ratio(r.cells[p], ours)),
      ratio(ours, r.cells.floor),
    ];
  }), ['l']);
  printBySize(rows);
}

// The ratio to remapping, as a range over the small merges (a module's maps)
// and over the large ones (bundles, long chains, trees) apart: the two differ
// several-fold, so one range over both says little about either.
const LARGE_MERGE_BYTES = 1e6;
function printBySize(rows) {
  const mb = LARGE_MERGE_BYTES / 1e6;
  const kinds = [
    { label: `merges of under ${mb} MB of maps each`, test: (bytes) => bytes < LARGE_MERGE_BYTES },
    { label: `merges of ${mb} MB or more`, test: (bytes) => bytes >= LARGE_MERGE_BYTES },
  ];
  const parts = kinds.map(({ label, test }) => {
    const timed = rows.filter((r) => test(r.inputBytes / r.merges) && r.cells.remapping?.ms && r.cells.ours.ms);
    if (timed.length === 0) return null;
    const ratios = timed.map((r) => r.cells.remapping.ms / r.cells.ours.ms);
    const low = Math.min(...ratios).toFixed(2);
    const high = Math.max(...ratios).toFixed(2);
    return `${low === high ? low : `${low}–${high}`}× on ${label} (${timed.map((r) => r.name).join(', ')})`;
  }).filter(Boolean);
  if (parts.length) console.log(`\nvs remapping: ${parts.join('; ')}`);
}

// The WebAssembly build against remapping and against the native build.
function printWasm(rows, names) {
  if (!names.includes('ours-wasm')) return;
  console.log('\nours (wasm), the WebAssembly build: "vs remapping" is remapping\'s time over its own, "wasm / native" its time over ours\'\n');
  table(['Chain', 'Input MB', 'ours (wasm) ms', 'ours ms', 'remapping ms', 'vs remapping', 'wasm / native'], rows.map((r) => [
    r.merges > 1 ? `${r.name} (${r.merges} merges)` : r.name,
    (r.inputBytes / 1e6).toFixed(2),
    cell(r.cells['ours-wasm']),
    cell(r.cells.ours),
    cell(r.cells.remapping),
    ratio(r.cells.remapping, r.cells['ours-wasm']),
    ratio(r.cells['ours-wasm'], r.cells.ours),
  ]), ['l']);
}

// The drop-in (vornik-sourcemap/remapping) against remapping, both given the
// same objects.
function printDropIn(rows, names) {
  if (!names.includes('drop-in') || !names.includes('remapping-objects')) return;
  const wasm = names.includes('drop-in-wasm');
  console.log('\nthe drop-in and remapping, both on objects (vornik-sourcemap/remapping and @jridgewell/remapping, ' +
    'the same call and result): "vs remapping" is remapping\'s time over the drop-in\'s\n');
  table(['Chain', 'Input MB', 'drop-in ms', 'remapping (objects) ms', 'vs remapping',
    ...(wasm ? ['drop-in (wasm) ms', 'wasm vs remapping'] : [])], rows.map((r) => [
    r.merges > 1 ? `${r.name} (${r.merges} merges)` : r.name,
    (r.inputBytes / 1e6).toFixed(2),
    cell(r.cells['drop-in']),
    cell(r.cells['remapping-objects']),
    ratio(r.cells['remapping-objects'], r.cells['drop-in']),
    ...(wasm ? [cell(r.cells['drop-in-wasm']), ratio(r.cells['remapping-objects'], r.cells['drop-in-wasm'])] : []),
  ]), ['l']);
}

function printPerMerge(rows, names) {
  const groups = rows.filter((r) => r.merges > 1);
  if (groups.length === 0) return;
  console.log('\nper merge, µs (the same runs over the number of merges)\n');
  table(['Chain', ...names.map((n) => `${n} µs`)], groups.map((r) => [
    `${r.name} (${r.merges} merges)`,
    ...names.map((n) => (r.cells[n].ms === null ? r.cells[n].error : ((r.cells[n].ms / r.merges) * 1000).toFixed(1))),
  ]), ['l']);
}

// Each tree's case beside its linear twin (the case named <tree>-linear, the
// same segments merged as a chain): what the tree costs over the chain, and
// remapping on the same tree.
function printTrees(rows) {
  const trees = rows.filter((r) => r.tree);
  if (trees.length === 0) return;
  console.log('\ntrees: the tree against the same segments merged as one linear chain, and against remapping with the same loader\n');
  table(['Tree', 'ours ms', 'linear chain', 'linear ms', 'tree / linear', 'remapping ms', 'vs remapping'], trees.map((r) => {
    const linear = rows.find((x) => x.name === `${r.name}-linear`);
    return [
      r.name, cell(r.cells.ours), linear ? linear.name : 'not run', linear ? cell(linear.cells.ours) : '',
      linear ? ratio(r.cells.ours, linear.cells.ours) : '', cell(r.cells.remapping), ratio(r.cells.remapping, r.cells.ours),
    ];
  }), ['l']);
}

// Each round's figure, and how far apart the rounds were: (max − min) / median.
function printRounds(rows, names) {
  console.log('\nevery round, ms (round 1 / round 2 / ...), and the spread of the rounds, (max − min) / median\n');
  table(['Chain', ...names], rows.map((r) => [r.name, ...names.map((n) => {
    const c = r.cells[n];
    const done = c.rounds.filter((x) => x !== null);
    if (done.length === 0) return c.error ?? '';
    const spread = done.length > 1 ? ` ±${((100 * (Math.max(...done) - Math.min(...done))) / c.ms).toFixed(0)}%` : '';
    return `${c.rounds.map((x) => (x === null ? '–' : ms(x))).join(' / ')}${spread}`;
  })]), ['l']);
  const ours = rows.filter((r) => r.cells.ours.ms !== null);
  if (ours.length) {
    console.log('\nours, split: the work (merge and toString) and the release (collection and finalizers), ms\n');
    table(['Chain', 'work', 'release', 'release share'], ours.map((r) => {
      const c = r.cells.ours;
      return [r.name, ms(c.workMs), ms(c.releaseMs), `${((100 * c.releaseMs) / c.ms).toFixed(1)}%`];
    }), ['l']);
  }
}

function printMemory(cases, memory) {
  if (memory.size === 0) return;
  const names = [...memory.values().next().value.keys()];
  const methods = new Set();
  console.log('\npeak memory growth of one merge plus toString, MB above the baseline (× the input bytes), ' +
    'median over the repetitions\n');
  table(['Chain', 'Input MB', ...names], [...memory.entries()].map(([name, byContestant]) => {
    const c = cases.find((x) => x.name === name);
    return [name, (c.inputBytes / 1e6).toFixed(2), ...names.map((n) => {
      const rs = byContestant.get(n);
      const ok = rs.filter((r) => r.ok).map((r) => r.result);
      if (ok.length === 0) return rs.length ? rs[0].error : 'not run';
      ok.forEach((r) => methods.add(r.method));
      const growth = median(ok.map((r) => r.growthBytes));
      return `${(growth / 1e6).toFixed(1)} (${(growth / c.inputBytes).toFixed(2)}×)`;
    })];
  }), ['l']);
  console.log(`
Measured in a fresh child per contestant, case and repetition: the baseline is
the resident set after loading the inputs and a full collection, the peak is
the resident set's high-water mark during the child's first merge and
toString (${[...methods].join('; ')}). Only chains of 1 MB or more: a
small merge's growth is below the granularity of pages and heap chunks.`);
}

// The parts of ours's time (medians over samples, then over rounds) beside
// the end-to-end figure of the timing table; the rest is what no part covers.
function printBreakdown(rows, breakdowns) {
  const labels = {
    readStrings: 'read strings', parse: 'parse', decode: 'decode', chain: 'chain', encode: 'encode',
    writeDocument: 'write document', createString: 'create string', mergeOutside: 'mergeMaps outside phases',
    toStringOutside: 'toString outside phases', between: 'between calls', collection: 'collection',
    finalizers: 'finalizers',
  };
  const parts = Object.keys(labels);
  console.log('\nwhere the time of ours goes, ms per run (the add-on built with -DVORNIK_PHASE_TIMES=ON; ' +
    'phases on the calling thread, the rest timed from JavaScript; see bench/breakdown.js)\n');
  const body = [];
  const facts = [];
  for (const r of rows) {
    const ok = (breakdowns.get(r.name) || []).filter((b) => b.ok).map((b) => b.result);
    if (ok.length === 0) {
      body.push([r.name, ...parts.map(() => ''), '', '', (breakdowns.get(r.name) || [{ error: 'not run' }])[0].error]);
      continue;
    }
    const part = Object.fromEntries(parts.map((p) => [p, median(ok.map((b) => b.part[p]))]));
    const total = parts.reduce((s, p) => s + part[p], 0);
    const e2e = r.cells.ours.ms;
    const rest = e2e === null ? null : e2e - total;
    body.push([r.name, ...parts.map((p) => ms(part[p])), ms(total), e2e === null ? '' : ms(e2e),
      rest === null ? '' : `${ms(rest)} (${((100 * rest) / e2e).toFixed(1)}%)${Math.abs(rest) > 0.1 * e2e ? ' **over 10%**' : ''}`]);
    const of = (key) => median(ok.map((b) => b[key]));
    const phases = PHASES.reduce((s, p) => s + part[p], 0);
    facts.push([r.name, ms(phases), ms(of('totalMs')), ms(of('gcDuringMs')), ms(of('threadCpuMs')),
      ms(of('threadWaitMs')), ms(of('threadOffCpuMs')), of('minorFaults').toFixed(0), ms(of('userMs')), ms(of('systemMs'))]);
  }
  table(['Chain', ...parts.map((p) => labels[p]), 'sum', 'end to end', 'rest'], body, ['l']);
  console.log('\nalongside, per run: the phases alone; the breakdown child\'s own end-to-end figure; the time of the ' +
    'collections V8 made during the calls (inside the parts above); how the calling thread spent the calls: on a CPU, ' +
    'runnable but without a CPU, or off CPU (asleep waiting for the pool, or its CPU stolen by the hypervisor, which ' +
    'this VM cannot tell apart); minor page faults; and the ' +
    'process\'s CPU time (all threads, so above the wall time when the pool works)\n');
  table(['Chain', 'phases', 'end to end (phase build)', 'GC during calls', 'calling thread on CPU', 'waiting for a CPU',
    'off CPU', 'minor faults', 'user CPU', 'system CPU'], facts, ['l']);
}

module.exports = {
  summarise, printHeader, printNoise, printWaiting, printTimes, printWasm, printDropIn, printPerMerge, printTrees, printRounds,
  printMemory, printBreakdown,
};
