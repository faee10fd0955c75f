'use strict';
// The peak memory of one merge plus toString alone, for chosen chains, without
// the timing run of e2e.js; each measurement in a fresh child, as there:
//   node bench/peak.js [--chain <name>] [--rounds <n>] [--root <checkout>]... [--member <name>]...
// With several --root (checkouts whose add-on is built, this one by default)
// the roots take turns within each round, so that a before and an after are
// measured interleaved. Besides the whole (the figure of e2e.js), each child
// gives the peak of mergeMaps alone and of toString alone above what was
// resident when it began, and the output's length. --member measures
// toBuffer or toUrl in place of toString (several take turns, as the roots
// do).
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { ROOT, listCases, loadTexts } = require('./corpus');
const { collect } = require('./measure');
const { statusKB, resetPeak } = require('../tests/tools/resident');

const MB = 1e6;

// In the child: the merge of the case's only chain by the add-on at `root`,
// after a full collection, the resident set's mark reset before each part.
function measureChild(root, caseName, member) {
  const { SourceMap } = require(path.resolve(root));
  const [texts] = loadTexts(caseName);
  collect();
  collect();
  const [baseKb] = statusKB('VmRSS');
  if (!resetPeak()) throw new Error('the peak mark of the resident set cannot be reset here');
  const map = SourceMap.mergeMaps(texts);
  const [mergePeakKb, afterMergeKb] = statusKB('VmHWM', 'VmRSS');
  resetPeak();
  const output = map[member]();
  const [stringPeakKb] = statusKB('VmHWM');
  return {
    wholeBytes: (Math.max(mergePeakKb, stringPeakKb) - baseKb) * 1024,
    mergeBytes: (mergePeakKb - baseKb) * 1024,
    heldBytes: (afterMergeKb - baseKb) * 1024,
    toStringBytes: (stringPeakKb - afterMergeKb) * 1024,
    outputChars: output.length,
  };
}

function parseArgs(argv) {
  const opts = { chains: [], rounds: 3, roots: [], members: [] };
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--chain') opts.chains.push(argv[++i]);
    else if (argv[i] === '--rounds') opts.rounds = Number(argv[++i]);
    else if (argv[i] === '--root') opts.roots.push(path.resolve(argv[++i]));
    else if (argv[i] === '--member') opts.members.push(argv[++i]);
    else throw new Error(`unknown option ${argv[i]}`);
  }
  if (opts.chains.length === 0) opts.chains = ['bundle-5mb-3-steps', 'bundle-10mb-3-steps'];
  if (opts.roots.length === 0) opts.roots = [ROOT];
  if (opts.members.length === 0) opts.members = ['toString'];
  for (const member of opts.members) {
    if (!['toString', 'toUrl', 'toBuffer'].includes(member)) throw new Error(`--member takes toString, toUrl or toBuffer, not ${member}`);
  }
  return opts;
}

function runChild(root, caseName, member) {
  const r = spawnSync(process.execPath, ['--expose-gc', __filename, '--child', root, caseName, member], {
    cwd: ROOT,
    encoding: 'utf8',
  });
  const last = (r.stdout || '').trim().split('\n').pop();
  if (r.status !== 0 || !last) throw new Error(`child failed: ${r.stderr}`);
  return JSON.parse(last);
}

function main() {
  const opts = parseArgs(process.argv.slice(2));
  const cases = opts.chains.map((name) => {
    const c = listCases(name).find((x) => x.name === name);
    if (!c || c.chains.length !== 1) throw new Error(`${name} is not a case of one chain`);
    return c;
  });
  const cell = (bytes, input) => `${(bytes / MB).toFixed(1)} MB`.padStart(9) + ` (${(bytes / input).toFixed(2)}×)`;
  for (let round = 0; round < opts.rounds; round++) {
    for (const c of cases) {
      const runs = opts.roots.flatMap((root) => opts.members.map((member) => ({ root, member })));
      for (let k = 0; k < runs.length; k++) {
        const { root, member } = runs[(k + round) % runs.length];
        const r = runChild(root, c.name, member);
        const load = require('node:os').loadavg()[0].toFixed(1);
        console.log(`${round + 1} ${c.name.padEnd(20)} ${path.basename(root).padEnd(8)} ${member.padEnd(8)} whole ${cell(r.wholeBytes, c.inputBytes)}` +
          `  merge ${cell(r.mergeBytes, c.inputBytes)}  held ${(r.heldBytes / MB).toFixed(1)} MB` +
          `  ${member} +${(r.toStringBytes / MB).toFixed(1)} MB  output ${(r.outputChars / MB).toFixed(2)} M  load ${load}`);
      }
    }
  }
}

if (process.argv[2] === '--child') {
  process.stdout.write(`${JSON.stringify(measureChild(process.argv[3], process.argv[4], process.argv[5]))}\n`);
} else {
  main();
}
