'use strict';
// The process survives the collector finding the add-on's objects dead while
// one of its members is throwing. A module whose finalizers ran inside the
// collection aborted in nearly every one of these runs ("Invoke in
// DisallowJavascriptExecutionScope"). A short run here; scripts/finalizer-stress.js
// runs many processes on every Node.js line.
const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const { spawn } = require('node:child_process');

const CHILD = path.join(__dirname, '..', '..', 'tools', 'finalizer_stress.js');
const runs = [
  { label: 'a small young generation', flags: ['--max-semi-space-size=1'] },
  { label: 'a collection of the whole heap at every collection', flags: ['--max-semi-space-size=1', '--stress-compaction'] },
];

function runChild(args) {
  return new Promise((resolve) => {
    const child = spawn(process.execPath, args, { stdio: ['ignore', 'pipe', 'pipe'] });
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', (chunk) => { stdout += chunk; });
    child.stderr.on('data', (chunk) => { stderr += chunk; });
    child.on('close', (status, signal) => resolve({ status, signal, stdout, stderr }));
  });
}

for (const { label, flags } of runs) {
  test(`merges, failures and refused constructions on three threads with ${label} do not abort the process`, async () => {
    const args = [...flags, CHILD, '1000', '2'];
    const results = await Promise.all([runChild(args), runChild(args)]);
    for (const { status, signal, stdout, stderr } of results) {
      assert.deepStrictEqual({ status, signal }, { status: 0, signal: null }, stderr.slice(0, 2000));
      assert.deepStrictEqual(JSON.parse(stdout), { rounds: 1000 });
    }
  });
}

test('worker threads terminated while they make large documents do not bring the process down', async () => {
  const run = await runChild([path.join(__dirname, '..', 'support', 'terminated_documents.js'), '20']);
  assert.deepStrictEqual({ status: run.status, signal: run.signal }, { status: 0, signal: null }, run.stderr.slice(0, 2000));
  assert.deepStrictEqual(JSON.parse(run.stdout), { terminated: 20 });
});
