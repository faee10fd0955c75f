'use strict';
// Many short processes of tests/tools/finalizer_stress.js at once on every
// pinned Node.js line: merges, failures, refused constructions and garbage
// on three threads, with a small young generation and, in every other run,
// a collection of the whole heap at each collection. Counts the runs that did
// not end with status 0.
//   node scripts/finalizer-stress.js [--runs N] [--parallel P] [--rounds R] [--addon PATH] [LINE ...]
// --addon loads another build of the add-on (for example the one before a fix).
const os = require('node:os');
const path = require('node:path');
const { spawn } = require('node:child_process');
const { parseArgs } = require('node:util');
const { nodeLines } = require('../tests/tools/node_lines');

const CHILD = path.join(__dirname, '..', 'tests', 'tools', 'finalizer_stress.js');
const TIMEOUT_MS = 120000;
const FLAG_SETS = [['--max-semi-space-size=1'], ['--max-semi-space-size=1', '--stress-compaction']];

function runOnce(node, flags, rounds, addon) {
  return new Promise((resolve) => {
    const env = addon ? { ...process.env, VORNIK_STRESS_ADDON: path.resolve(addon) } : process.env;
    const child = spawn(node, [...flags, CHILD, String(rounds), '2'], { stdio: ['ignore', 'ignore', 'pipe'], env });
    let stderr = '';
    // A process that aborts in one thread can leave the others waiting for ever.
    let hung = false;
    const timer = setTimeout(() => { hung = true; child.kill('SIGKILL'); }, TIMEOUT_MS);
    child.stderr.on('data', (chunk) => { if (stderr.length < 4000) stderr += chunk; });
    child.on('close', (status, signal) => {
      clearTimeout(timer);
      resolve({ status, signal: hung ? 'hung' : signal, stderr });
    });
  });
}

// Runs `runs` processes, `parallel` at a time; yields the failed ones.
async function runLine(line, { runs, parallel, rounds, addon }) {
  const failed = [];
  let next = 0;
  const lane = async () => {
    while (next < runs) {
      const index = next++;
      const flags = FLAG_SETS[index % FLAG_SETS.length];
      const result = await runOnce(line.node, flags, rounds, addon);
      if (result.status !== 0) failed.push({ index, flags, ...result });
    }
  };
  await Promise.all(Array.from({ length: parallel }, lane));
  return failed;
}

async function main() {
  const { values, positionals } = parseArgs({
    allowPositionals: true,
    options: {
      runs: { type: 'string', default: '500' },
      parallel: { type: 'string', default: String(os.availableParallelism()) },
      rounds: { type: 'string', default: '1500' },
      addon: { type: 'string' },
    },
  });
  const options = {
    runs: Number(values.runs), parallel: Number(values.parallel), rounds: Number(values.rounds), addon: values.addon,
  };
  const lines = nodeLines().filter((line) => positionals.length === 0 || positionals.some((p) => line.name === `node${p}`));
  let anyFailed = false;
  for (const line of lines) {
    const started = Date.now();
    const failed = await runLine(line, options);
    const seconds = ((Date.now() - started) / 1000).toFixed(0);
    const signals = [...new Set(failed.map((f) => f.signal ?? `status ${f.status}`))].join(', ');
    console.log(`${line.name}: ${failed.length} of ${options.runs} runs failed${failed.length ? ` (${signals})` : ''}, ${seconds} s, load ${os.loadavg().map((l) => l.toFixed(1)).join(' ')}`);
    if (failed.length) {
      anyFailed = true;
      // The start of what the child printed: the host's message and the top of its stack.
      console.log(failed[0].stderr.split('\n').slice(0, 14).join('\n'));
    }
  }
  process.exitCode = anyFailed ? 1 : 0;
}

main();
