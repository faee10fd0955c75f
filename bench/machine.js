'use strict';
// What the machine was and how busy it was: the figures of a run on a shared
// virtual machine are only as good as the quiet they were taken in, so the
// report shows that quiet instead of hoping for it.
const fs = require('node:fs');
const os = require('node:os');

function describe() {
  const cpus = os.cpus();
  return `${cpus[0].model.trim()}, ${os.availableParallelism()} cores available, ` +
    `${(os.totalmem() / 2 ** 30).toFixed(0)} GiB, Linux ${os.release()}, Node.js ${process.version}`;
}

// The machine-speed check, run in a fresh child: a fixed CPU-bound loop of
// integer arithmetic and array writes, the same every time, timed five times;
// the median in ms. It moves when the core the child gets is slower (another
// tenant, a lower clock), which a reader can compare between the checks.
function speedLoop() {
  const slots = new Uint32Array(4096);
  let x = 1;
  for (let i = 0; i < 40e6; i++) {
    x = (Math.imul(x, 1103515245) + 12345) >>> 0;
    slots[i & 4095] += x >>> 16;
  }
  return slots[x & 4095];
}

function speedCheck() {
  const times = [];
  let sink = 0;
  for (let i = 0; i < 5; i++) {
    const t = process.hrtime.bigint();
    sink += speedLoop();
    times.push(Number(process.hrtime.bigint() - t) / 1e6);
  }
  times.sort((a, b) => a - b);
  return { ms: times[2], minMs: times[0], maxMs: times[4], sink };
}

// The machine's CPU time so far, in clock ticks, from the first line of
// /proc/stat: user nice system idle iowait irq softirq steal (guest time is
// already inside user). Null where there is no /proc/stat.
function cpuTicks() {
  let line;
  try {
    line = fs.readFileSync('/proc/stat', 'utf8').split('\n')[0];
  } catch {
    return null;
  }
  const [user, nice, system, idle, iowait, irq, softirq, steal] = line.trim().split(/\s+/).slice(1, 9).map(Number);
  return { user, nice, system, idle, iowait, irq, softirq, steal: steal || 0 };
}

// Between two readings: the share of all CPU time that the hypervisor gave to
// others (steal) and the share that was busy (not idle), in percent.
function cpuShare(before, after) {
  if (!before || !after) return null;
  const delta = {};
  for (const key of Object.keys(before)) delta[key] = after[key] - before[key];
  const total = Object.values(delta).reduce((a, b) => a + b, 0);
  if (total <= 0) return null;
  return {
    stealPct: (100 * delta.steal) / total,
    busyPct: (100 * (total - delta.idle - delta.iowait)) / total,
  };
}

// The calling thread's time on a CPU and its time runnable but waiting for
// one, in ms so far, from /proc/thread-self/schedstat. Waiting is what other
// processes cost a measurement directly. Null where the kernel keeps no such
// counts.
function threadTimes() {
  let fields;
  try {
    fields = fs.readFileSync('/proc/thread-self/schedstat', 'utf8').trim().split(/\s+/).map(Number);
  } catch {
    return null;
  }
  return { cpuMs: fields[0] / 1e6, waitMs: fields[1] / 1e6 };
}

// A snapshot for the noise table: time, load averages and CPU ticks.
function snapshot() {
  return { at: Date.now(), load: os.loadavg(), ticks: cpuTicks() };
}

module.exports = { describe, speedCheck, cpuTicks, cpuShare, threadTimes, snapshot };
