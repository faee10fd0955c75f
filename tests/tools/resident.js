'use strict';
// The resident set of this process, read one way by every test, tool and
// benchmark that watches memory: now, its peak since the process started
// (getrusage's maxrss, which counts every thread), and the fields of
// /proc/self/status, whose peak mark (VmHWM) can be set back to now.
const fs = require('node:fs');

const MB = 2 ** 20;

function residentMB() {
  return process.memoryUsage.rss() / MB;
}

function peakResidentMB() {
  return process.resourceUsage().maxRSS / 1024;
}

// A mark of the resident set now, and how far the peak has risen above it
// since (a peak reached before the mark counts too).
function residentMark() {
  const startMB = residentMB();
  return { startMB, growthMB: () => peakResidentMB() - startMB };
}

// Fields of /proc/self/status in kB, from one reading.
function statusKB(...fields) {
  const text = fs.readFileSync('/proc/self/status', 'utf8');
  return fields.map((field) => {
    const match = new RegExp(`^${field}:\\s+(\\d+) kB`, 'm').exec(text);
    if (!match) throw new Error(`no ${field} in /proc/self/status`);
    return Number(match[1]);
  });
}

// Sets the peak mark of /proc/self/status (VmHWM) to the resident set now,
// by writing "5" to /proc/self/clear_refs; false where that cannot be done.
function resetPeak() {
  try {
    fs.writeFileSync('/proc/self/clear_refs', '5');
  } catch {
    return false;
  }
  // A mark well above the resident set means the write was taken but did nothing.
  const [peak, resident] = statusKB('VmHWM', 'VmRSS');
  return peak <= resident + 1024;
}

module.exports = { residentMB, peakResidentMB, residentMark, statusKB, resetPeak };
