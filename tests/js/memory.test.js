'use strict';
// Native memory comes back at each garbage collection, also in a loop that
// never yields to the event loop (a build tool merging file after file).
const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

test('a synchronous loop of merges releases each collected map', () => {
  const script = path.join(__dirname, 'support', 'sync_loop_rss.js');
  // Under AddressSanitizer freed memory waits in a quarantine; keep it small.
  const asan = [process.env.ASAN_OPTIONS, 'quarantine_size_mb=8'].filter(Boolean).join(':');
  const run = spawnSync(process.execPath, ['--expose-gc', script],
    { encoding: 'utf8', env: { ...process.env, ASAN_OPTIONS: asan } });
  assert.strictEqual(run.status, 0, run.stderr);
  // Holding every map until the loop ends would keep 3,000 × 256 KB of content.
  const { growthMB } = JSON.parse(run.stdout);
  assert.ok(growthMB < 200, `peak RSS grew by ${growthMB} MB`);
});

test('large documents handed to JavaScript are counted, so that collections free them unasked', () => {
  const script = path.join(__dirname, 'support', 'external_strings_rss.js');
  const asan = [process.env.ASAN_OPTIONS, 'quarantine_size_mb=8'].filter(Boolean).join(':');
  const run = spawnSync(process.execPath, [script], { encoding: 'utf8', env: { ...process.env, ASAN_OPTIONS: asan } });
  assert.strictEqual(run.status, 0, run.stderr);
  // 2,000 documents of 1 MB and 1 M UTF-16 units each would hold 6 GB.
  const { growthMB, length } = JSON.parse(run.stdout);
  assert.ok(length > 2000 * ((1 << 20) + (1 << 19)));
  assert.ok(growthMB < 600, `peak RSS grew by ${growthMB} MB`);
});
