'use strict';
// The long concurrency soak: 8 worker threads (and the main thread) merge and
// encode the soak jobs for 30 seconds, every result compared with the one a
// single thread got; prints the runs per thread, any mismatch and any
// construction of the class from JavaScript that was let through.
//   node scripts/soak.js [SECONDS] [WORKERS]
const { runSoak } = require('../tests/js/support/soak');

async function main() {
  const seconds = Number(process.argv[2] || 30);
  const workers = Number(process.argv[3] || 8);
  const soak = await runSoak({ workers, seconds });
  const runs = soak.workers.map((worker) => worker.runs);
  console.log(`${workers} workers for ${soak.seconds.toFixed(1)} s over ${soak.jobs} jobs`);
  console.log(`worker runs: ${runs.join(', ')} (total ${runs.reduce((a, b) => a + b)}); main thread: ${soak.main.runs}`);
  const mismatches = soak.workers.map((worker) => worker.mismatches.length).reduce((a, b) => a + b)
    + soak.main.mismatches.length;
  const constructions = soak.workers.map((worker) => worker.constructionsLetThrough).reduce((a, b) => a + b)
    + soak.main.constructionsLetThrough;
  console.log(`mismatches: ${mismatches}; constructions let through: ${constructions}; `
    + `peak RSS ${Math.round(process.resourceUsage().maxRSS / 1024)} MB`);
  process.exitCode = mismatches === 0 && constructions === 0 ? 0 : 1;
}

main();
