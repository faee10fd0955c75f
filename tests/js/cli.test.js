'use strict';
// The command line on the committed example chain (tsc, Babel, terser).
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { SourceMap } = require('../..');

const ROOT = path.join(__dirname, '..', '..');
const CLI = path.join(ROOT, 'bin', 'vornik-sourcemap.js');
const CHAIN = ['cart.3.js.map', 'cart.2.js.map', 'cart.1.js.map'].map((f) => path.join(ROOT, 'examples', f));

function cli(...args) {
  const r = spawnSync(process.execPath, [CLI, ...args], { encoding: 'utf8' });
  return { status: r.status, stdout: r.stdout, stderr: r.stderr };
}

// Files in folders of their own, all removed when the file's tests end.
const dirs = [];
test.after(() => {
  for (const dir of dirs) fs.rmSync(dir, { recursive: true, force: true });
});

function tmp(name, content) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vornik-cli-'));
  dirs.push(dir);
  const file = path.join(dir, name);
  if (content !== undefined) fs.writeFileSync(file, content);
  return file;
}

const expected = SourceMap.mergeMaps(CHAIN.map((f) => fs.readFileSync(f, 'utf8')));

test('merge writes the merged document to standard output', () => {
  const r = cli('merge', ...CHAIN);
  assert.strictEqual(r.status, 0, r.stderr);
  assert.strictEqual(r.stdout, `${expected.toString()}\n`);
});

// The example chain's maps copied into a folder of their own, with `name` there.
function besideCopies(name) {
  const out = tmp(name);
  const copies = CHAIN.map((f) => path.join(path.dirname(out), path.basename(f)));
  CHAIN.forEach((f, i) => fs.copyFileSync(f, copies[i]));
  return { out, copies };
}

test('merge -o writes the document to the file and nothing to standard output', () => {
  const { out, copies } = besideCopies('out.map');
  const r = cli('merge', ...copies, '-o', out);
  assert.strictEqual(r.status, 0, r.stderr);
  assert.strictEqual(r.stdout, '');
  assert.strictEqual(fs.readFileSync(out, 'utf8'), expected.toString());
});

test('merge --url writes the data URL', () => {
  const { out, copies } = besideCopies('out.url');
  const r = cli('merge', '--url', ...copies, '--output', out);
  assert.strictEqual(r.status, 0, r.stderr);
  const url = fs.readFileSync(out, 'utf8');
  assert.strictEqual(url, expected.toUrl());
  const prefix = 'data:application/json;charset=utf-8;base64,';
  assert.ok(url.startsWith(prefix));
  assert.strictEqual(Buffer.from(url.slice(prefix.length), 'base64').toString('utf8'), expected.toString());
});

test('--help explains that the last transformation comes first', () => {
  const r = cli('--help');
  assert.strictEqual(r.status, 0);
  assert.match(r.stdout, /Usage: vornik-sourcemap merge <last\.map>/);
  assert.match(r.stdout, /LAST transformation first/);
});

test('a bad input gives one line naming the file and exit status 1', () => {
  const cases = [
    ['a missing file', path.join(os.tmpdir(), 'vornik-no-such-dir', 'missing.map'), /cannot read: no such file/],
    ['a file that is not JSON', tmp('broken.map', '{"mappings": "AAAA",'), /not a valid source map/],
    ['JSON without mappings', tmp('nomappings.map', '{"version":3,"sources":[]}'), /not a valid source map: .*mappings/],
    ['bad mappings', tmp('badvlq.map', '{"mappings":"AAAA;AA!A","sources":["a.js"]}'),
      /: malformed mappings: VlqInvalidDigit at line 2, byte 8$/],
  ];
  for (const [what, bad, reason] of cases) {
    const r = cli('merge', CHAIN[0], bad, CHAIN[2]);
    assert.strictEqual(r.status, 1, what);
    assert.strictEqual(r.stdout, '', what);
    const lines = r.stderr.split('\n').filter(Boolean);
    assert.strictEqual(lines.length, 1, `${what}: ${r.stderr}`);
    assert.ok(lines[0].startsWith(`vornik-sourcemap: ${bad}: `), `${what}: ${lines[0]}`);
    assert.match(lines[0], reason, what);
  }
});

test('usage errors exit with status 2', () => {
  for (const args of [['merge'], ['concat', 'a.map'], ['merge', '--frobnicate', CHAIN[0]], ['merge', CHAIN[0], '-o']]) {
    const r = cli(...args);
    assert.strictEqual(r.status, 2, args.join(' '));
    assert.strictEqual(r.stderr.split('\n').filter(Boolean).length, 1, args.join(' '));
  }
});
