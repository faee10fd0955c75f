'use strict';
// The long concurrency soak: 8 worker threads and the main thread merge and
// encode the chains of the benchmark corpus (npm run corpus) for 10 minutes,
// with the collector left to itself, every result compared with the one the
// main thread got alone beforehand. Samples the RSS every 10 s; fails on a
// mismatch, on a construction of the class from JavaScript let through, or
// when the RSS rises above 1.5 times what it was after the first minute.
//   node scripts/soak.js [SECONDS] [WORKERS] [random|corpus]
const { runSoak } = require('../tests/tools/soak');

const sum = (values) => values.reduce((a, b) => a + b, 0);

async function main() {
  const seconds = Number(process.argv[2] || 600);
  const workers = Number(process.argv[3] || 8);
  const kind = process.argv[4] || 'corpus';
  const samples = [];
  const soak = await runSoak({
    workers,
    seconds,
    kind,
    onSample: (s) => {
      samples.push(s);
      console.log(`${s.seconds.toFixed(0).padStart(5)} s  RSS ${s.rssMB.toFixed(0).padStart(6)} MB`);
    },
  });
  const runs = soak.workers.map((worker) => worker.runs);
  const mismatches = sum(soak.workers.map((worker) => worker.mismatches.length)) + soak.main.mismatches.length;
  const constructions = sum(soak.workers.map((worker) => worker.constructionsLetThrough)) + soak.main.constructionsLetThrough;
  const rss = samples.map((s) => s.rssMB);
  const afterMinute = samples.find((s) => s.seconds >= 60) || samples[samples.length - 1];
  const laterMax = Math.max(...samples.filter((s) => s.seconds >= afterMinute.seconds).map((s) => s.rssMB));
  const ratio = laterMax / afterMinute.rssMB;
  console.log(`${workers} workers and the main thread for ${soak.seconds.toFixed(1)} s over ${soak.jobs} ${kind} jobs`);
  console.log(`merges: workers ${runs.join(', ')}; main thread ${soak.main.runs}; total ${sum(runs) + soak.main.runs}`);
  console.log(`RSS: start ${rss[0].toFixed(0)} MB, after the first minute ${afterMinute.rssMB.toFixed(0)} MB, `
    + `maximum ${Math.max(...rss).toFixed(0)} MB, end ${rss[rss.length - 1].toFixed(0)} MB; `
    + `maximum from the first minute on ${ratio.toFixed(2)}× the RSS then`);
  console.log(`mismatches: ${mismatches}; constructions let through: ${constructions}`);
  process.exitCode = mismatches === 0 && constructions === 0 && ratio <= 1.5 ? 0 : 1;
}

main();
