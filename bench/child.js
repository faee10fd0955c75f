'use strict';
// One measurement in a fresh process, so that no contestant inherits another's
// heap, JIT state, allocator arenas or threads:
//   node --expose-gc bench/child.js '<job as JSON>'
// The job's kind is one of: time (one contestant on one case), memory (its peak
// growth on one merge), breakdown (ours on the phase-timing build), speed (the
// machine-speed check). The result is the last line of stdout, as JSON.
const { contestant } = require('./contestants');
const { loadTexts, loadTrees } = require('./corpus');
const { measure } = require('./measure');
const { peakGrowth } = require('./memory');
const { speedCheck } = require('./machine');
const { measureBreakdown } = require('./breakdown');

async function runJob(job) {
  switch (job.kind) {
    case 'speed':
      return speedCheck();
    case 'time': {
      const c = contestant(job.contestant);
      const chains = loadTexts(job.case);
      const merge = c.prepare(chains, loadTrees(job.case));
      return measure(merge, chains.length, { isAsync: Boolean(c.async), quick: job.quick });
    }
    case 'memory': {
      const c = contestant(job.contestant);
      const chains = loadTexts(job.case);
      return peakGrowth(c.prepare(chains, loadTrees(job.case)), Boolean(c.async));
    }
    case 'breakdown':
      return measureBreakdown(require(job.addon), loadTexts(job.case), { quick: job.quick });
    default:
      throw new Error(`unknown job kind ${job.kind}`);
  }
}

runJob(JSON.parse(process.argv[2])).then(
  (result) => {
    process.stdout.write(`${JSON.stringify({ ok: true, result })}\n`);
  },
  (err) => {
    process.stdout.write(`${JSON.stringify({ ok: false, error: String((err && err.message) || err) })}\n`);
  },
);
