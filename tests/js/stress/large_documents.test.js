'use strict';
// Documents large enough to be handed to the host as UTF-16 or Latin-1, made
// into strings by the host's Buffer, or written in parts on the pool, read
// back exactly as they were written.
const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { SourceMap } = require('../../..');
const { underWasm } = require('../support/build');

const cases = [
  ['Latin-1 content', 'caf\u00e9 na\u00efve \u00ff'],
  ['BMP content', 'price \u20ac and \u4e2d\u6587'],
  ['astral content', 'smile \u{1F600} and more'],
  ['ASCII content', 'plain "quoted" \\ text'],
];

// 200 KB goes to the host as UTF-16 or Latin-1 copied onto its heap; 1.2 M
// characters through the host's Buffer, which keeps the string off its heap.
const sizes = [['200 KB', 200000], ['1.2 M characters', 1200000]];

for (const [label, sample] of cases) {
  for (const [size, chars] of sizes) {
    test(`a document of ${size} with ${label} reads back exactly, as a string, a URL and a Buffer`, () => {
      const content = `${sample}\n`.repeat(Math.ceil(chars / sample.length));
      const input = JSON.stringify({ mappings: 'AAAA', sources: ['a.js'], sourcesContent: [content] });
      const map = SourceMap.mergeMaps([input]);
      const expected = JSON.stringify({
        version: 3, mappings: 'AAAA', names: [], sources: ['a.js'], sourcesContent: [content], file: null,
      });
      assert.strictEqual(map.toString(), expected);
      const bytes = map.toBuffer();
      assert.ok(bytes.equals(Buffer.from(expected)));
      assert.strictEqual(map.toUrl(), `data:application/json;charset=utf-8;base64,${Buffer.from(expected).toString('base64')}`);
    });
  }
}

// Mostly ASCII: a rope of ASCII pieces and the stretches around the others,
// at the ends too; and too many stretches for a rope.
const sparse = [
  ['a dash every 40,000 characters', (i) => (i % 40000 === 0 ? '\u2014' : 'a')],
  ['an astral character first and last', (i, n) => (i === 0 || i === n - 1 ? '\u{1F600}' : 'b')],
  ['Latin-1 characters close together, then far apart', (i) => (i < 3000 ? (i % 7 === 0 ? '\u00e9' : 'c') : (i % 50000 === 0 ? '\u00ff' : 'c'))],
  ['a euro sign every 2,000 characters', (i) => (i % 2000 === 0 ? '\u20ac' : 'd')],
];

for (const [label, charAt] of sparse) {
  test(`a document of 1.2 M characters with ${label} reads back exactly`, () => {
    const n = 1200000;
    let content = '';
    for (let i = 0; i < n; i += 1000) content += Array.from({ length: Math.min(1000, n - i) }, (_, k) => charAt(i + k, n)).join('');
    const map = SourceMap.mergeMaps([JSON.stringify({ mappings: 'AAAA', sources: ['a.js'], sourcesContent: [content] })]);
    const expected = JSON.stringify({
      version: 3, mappings: 'AAAA', names: [], sources: ['a.js'], sourcesContent: [content], file: null,
    });
    assert.strictEqual(map.toString(), expected);
    assert.ok(map.toBuffer().equals(Buffer.from(expected)));
  });
}

test('a large document is the same when the host\'s Buffer methods are replaced or missing, and a throwing getter on the way throws', () => {
  const content = `${'a'.repeat(600000)}\u2014${'\u00e9'.repeat(10)}${'b'.repeat(600000)}`;
  const maps = [content, 'c'.repeat(1100000), '\u4e2d'.repeat(400000)].map((text) => SourceMap.mergeMaps([
    JSON.stringify({ mappings: 'AAAA', sources: ['a.js'], sourcesContent: [text] })]));
  const expected = maps.map((map) => map.toString());
  const { prototype } = Buffer;
  const saved = { latin1Slice: prototype.latin1Slice, ucs2Slice: prototype.ucs2Slice, utf8Slice: prototype.utf8Slice };
  const BufferClass = globalThis.Buffer;
  const changes = [
    ['methods that give no string', () => { for (const name of Object.keys(saved)) prototype[name] = () => 42; }],
    ['methods that are not functions', () => { for (const name of Object.keys(saved)) prototype[name] = 'no'; }],
    ['no global Buffer', () => { delete globalThis.Buffer; }],
  ];
  try {
    for (const [label, change] of changes) {
      change();
      maps.forEach((map, i) => assert.strictEqual(map.toString(), expected[i], `${label}: ${i}`));
      Object.assign(prototype, saved);
      globalThis.Buffer = BufferClass;
    }
    const refusal = new Error('no Buffer here');
    Object.defineProperty(globalThis, 'Buffer', { configurable: true, get() { throw refusal; } });
    // The two of a million characters or more go through the host's Buffer
    // (the WebAssembly glue holds the Buffer it found when it was loaded).
    for (const map of maps.slice(0, 2)) {
      if (underWasm) assert.strictEqual(map.toString(), expected[maps.indexOf(map)]);
      else assert.throws(() => map.toString(), (error) => error === refusal);
    }
  } finally {
    Object.assign(prototype, saved);
    Object.defineProperty(globalThis, 'Buffer', { configurable: true, writable: true, value: BufferClass });
  }
  maps.forEach((map, i) => assert.strictEqual(map.toString(), expected[i]));
});

test('large documents outlive the maps they came from', () => {
  const script = path.join(__dirname, '..', 'support', 'strings_after_collection.js');
  const run = spawnSync(process.execPath, ['--expose-gc', script], { encoding: 'utf8' });
  assert.strictEqual(run.status, 0, run.stderr);
  assert.deepStrictEqual(JSON.parse(run.stdout), { intact: true });
});

test('a document with megabytes of contents, written in parts, reads back exactly', () => {
  const contents = [
    'plain ascii\n'.repeat(60000),
    null,  // a null content becomes an empty one
    'caf\u00e9 "quoted" \\ \u20ac \u{1F600}\t\n'.repeat(40000),
    '',
    'x'.repeat(1500000),
  ];
  const sources = contents.map((_, i) => `src/${i}.js`);
  const mappings = 'AAAA,CCAA,CCAA,CCAA,CCAA';
  const map = SourceMap.mergeMaps([JSON.stringify({ mappings, sources, sourcesContent: contents, names: [] })]);
  const expected = JSON.stringify({
    version: 3, mappings, names: [], sources, sourcesContent: contents.map((c) => c ?? ''), file: null,
  });
  assert.strictEqual(map.toString(), expected);
  assert.ok(map.toBuffer().equals(Buffer.from(expected)));
  assert.strictEqual(map.toUrl(), `data:application/json;charset=utf-8;base64,${Buffer.from(expected).toString('base64')}`);
});
