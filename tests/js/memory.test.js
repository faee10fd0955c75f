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
