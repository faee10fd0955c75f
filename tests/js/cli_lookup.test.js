'use strict';
// `lookup`: original positions of generated positions, 1-based, cross-checked
// against @jridgewell/trace-mapping on the merged map.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { TraceMap, decodedMappings, originalPositionFor } = require('@jridgewell/trace-mapping');
const { SourceMap } = require('../..');
const { EXAMPLES, cli, tmpDir, basketChain, appendComment } = require('./support/cli_chains');

const dirs = [];
test.after(() => {
  for (const dir of dirs) fs.rmSync(dir, { recursive: true, force: true });
});

const EXAMPLE_MAPS = ['cart.3.js.map', 'cart.2.js.map', 'cart.1.js.map'].map((f) => path.join(EXAMPLES, f));

// The example chain as committed, and the basket chain with its maps as
// data: URLs only (the map files removed).
const CHAINS = [
  ['the example chain', async () => ({ output: path.join(EXAMPLES, 'cart.3.js'), maps: EXAMPLE_MAPS })],
  ['a chain whose maps are data: URLs', async () => {
    const dir = tmpDir(dirs);
    const { maps, output } = await basketChain(dir);
    const texts = maps.map((m) => fs.readFileSync(m, 'utf8'));
    maps.forEach((map, i) => {
      appendComment(map.replace(/\.map$/, ''), `data:application/json;base64,${Buffer.from(texts[i]).toString('base64')}`);
      fs.rmSync(map);
    });
    return { output, texts };
  }],
];

test('lookup agrees with trace-mapping on the merged map at every segment, from the output and from the map', async () => {
  for (const [what, make] of CHAINS) {
    const chain = await make();
    const texts = chain.texts ?? chain.maps.map((m) => fs.readFileSync(m, 'utf8'));
    const document = SourceMap.mergeMaps(texts).toString();
    const merged = path.join(tmpDir(dirs), 'merged.map');
    fs.writeFileSync(merged, document);
    const traced = new TraceMap(document);
    const positions = [];
    decodedMappings(traced).forEach((segments, line) => {
      for (const [column] of segments) positions.push({ line: line + 1, column });
    });
    assert.ok(positions.length > 100, what);
    const contents = JSON.parse(document).sourcesContent;
    const sources = JSON.parse(document).sources;

    for (const target of [chain.output, merged]) {
      const r = cli(['lookup', target, ...positions.map((p) => `${p.line}:${p.column + 1}`), '--json']);
      assert.strictEqual(r.status, 0, `${what}: ${r.stderr}`);
      assert.strictEqual(r.stderr, '', what);
      const results = JSON.parse(r.stdout);
      assert.strictEqual(results.length, positions.length, what);
      let withExcerpt = 0;
      results.forEach((result, i) => {
        const p = positions[i];
        const at = `${what}, ${path.basename(target)} ${p.line}:${p.column + 1}`;
        assert.deepStrictEqual([result.line, result.column], [p.line, p.column + 1], at);
        const want = originalPositionFor(traced, p);
        if (want.source === null) {
          assert.strictEqual(result.original, null, at);
          return;
        }
        const { source, line, column, name, excerpt } = result.original;
        assert.deepStrictEqual({ source, line, column, name }, { ...want, column: want.column + 1 }, at);
        const content = contents[sources.indexOf(source)];
        if (typeof content !== 'string') {
          assert.strictEqual(excerpt, null, at);
          return;
        }
        withExcerpt++;
        const original = content.split('\n')[line - 1].trim();
        if (original.length <= 80) assert.strictEqual(excerpt, original, at);
        else assert.ok(original.includes(excerpt.replace(/^…|…$/g, '')) && excerpt.length <= 82, at);
      });
      assert.ok(withExcerpt > 0, what);
    }
  }
});

test('lookup prints each position on a line, the original line below, and says where there is none', () => {
  const output = path.join(EXAMPLES, 'cart.3.js');
  const column = fs.readFileSync(output, 'utf8').indexOf('Math.round') + 1;
  const cases = [
    [[output, `1:${column}`], `1:${column} -> cart.ts:42:9\n    42 | ? Math.round((subtotal * discount.percent) / 100)\n`],
    // The last step's map alone: its names, and no content for cart.2.js, whose line comes from the file.
    [[EXAMPLE_MAPS[0], `1:${column}`],
      `1:${column} -> cart.2.js:51:99 (Math)\n    51 | …nd) === 'percent' ? Math.round(subtotal * discount.percent / 100) : (_discount$c…\n`],
    // Babel's helpers at the start of the output come from no original line.
    [[output, '1:1', '2:1'], '1:1 -> no original position\n2:1 -> no original position\n'],
  ];
  for (const [args, expected] of cases) {
    const r = cli(['lookup', ...args]);
    assert.strictEqual(r.status, 0, r.stderr);
    assert.strictEqual(r.stdout, expected, args.join(' '));
  }
});

test('lookup reads a map from standard input and cuts a long original line down around the column', () => {
  const long = `${'a'.repeat(150)}TARGET${'b'.repeat(150)}`;
  const map = JSON.stringify({ version: 3, mappings: 'AAAsJ', sources: ['long.js'], sourcesContent: [long], names: [] });
  const r = cli(['lookup', '-', '1:1', '--json'], { input: map });
  assert.strictEqual(r.status, 0, r.stderr);
  const [{ original }] = JSON.parse(r.stdout);
  assert.deepStrictEqual([original.source, original.line, original.column], ['long.js', 1, 151]);
  assert.ok(original.excerpt.length <= 82, original.excerpt);
  assert.match(original.excerpt, /^…a+TARGETb+…$/);
});

test('lookup\'s usage errors exit with 2, a file it cannot read with 1', () => {
  const output = path.join(EXAMPLES, 'cart.3.js');
  const cases = [
    [['lookup', output], 2], [['lookup', output, '0:1'], 2], [['lookup', output, '1:0'], 2],
    [['lookup', output, '12'], 2], [['lookup', output, '1:x'], 2], [['lookup', output, '1:1', '--frobnicate'], 2],
    [['lookup', path.join(EXAMPLES, 'missing.js'), '1:1'], 1], [['lookup', path.join(EXAMPLES, 'cart.ts'), '1:1'], 1],
  ];
  for (const [args, status] of cases) {
    const r = cli(args);
    assert.strictEqual(r.status, status, args.join(' '));
    assert.strictEqual(r.stderr.split('\n').filter(Boolean).length, 1, args.join(' '));
  }
});

test('--help says that lookup\'s lines and columns are 1-based, and lists every command', () => {
  const r = cli(['--help']);
  assert.strictEqual(r.status, 0);
  assert.match(r.stdout, /Lines and columns are 1-based, as editors show them/);
  for (const command of ['merge', 'chain', 'lookup', 'view']) assert.match(r.stdout, new RegExp(`vornik-sourcemap ${command} <`));
});
