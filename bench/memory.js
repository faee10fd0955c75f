'use strict';
// Peak memory of one merge plus toString, in a fresh child that does nothing
// else: the baseline is the resident set after loading the inputs and a full
// collection; the peak is the kernel's high-water mark of the resident set
// (VmHWM) during the merge, after resetting it to the baseline by writing "5"
// to /proc/self/clear_refs. The merge is the child's first, without warm-up:
// a warm-up would leave freed memory in the allocator for the merge to reuse,
// which hides growth. Where the mark cannot be reset, the child's whole peak
// (getrusage maxrss) stands in, and the result says so.
const { collect } = require('./measure');
const { statusKB, resetPeak, peakResidentMB } = require('../tests/tools/resident');

async function peakGrowth(merge, isAsync) {
  collect();
  collect();
  const [baselineKb] = statusKB('VmRSS');
  const reset = resetPeak();
  let output = merge(0);
  if (isAsync) output = await output;
  const peakKb = reset ? statusKB('VmHWM')[0] : peakResidentMB() * 1024;
  const outputChars = output.length;
  output = null; // eslint-disable-line no-useless-assignment -- the output is not kept past the measurement
  return {
    baselineBytes: baselineKb * 1024,
    growthBytes: Math.max(0, peakKb - baselineKb) * 1024,
    method: reset ? 'VmHWM reset by clear_refs' : 'getrusage maxrss of the child (VmHWM could not be reset)',
    outputChars,
  };
}

module.exports = { peakGrowth };
