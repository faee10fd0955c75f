'use strict';
// Warnings about the usual mistakes (on standard error; the document stays as
// it is), --version, and '-' for standard input.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { SourceMap } = require('../..');
const { ROOT, EXAMPLES, cli, tmpDir, bundleChain } = require('./support/cli_chains');

const dirs = [];
test.after(() => {
  for (const dir of dirs) fs.rmSync(dir, { recursive: true, force: true });
});

// Copies of the example chain's maps in a folder of their own, where merge -o
// may write beside them.
const EXAMPLE_MAPS = (() => {
  const dir = tmpDir(dirs);
  return ['cart.3.js.map', 'cart.2.js.map', 'cart.1.js.map'].map((f) => {
    fs.copyFileSync(path.join(EXAMPLES, f), path.join(dir, f));
    return path.join(dir, f);
  });
})();

function warnings(stderr) {
  return stderr.split('\n').filter(Boolean);
}

// Runs merge on `maps` (of one folder) and checks that the document is what
// the add-on makes of them whatever the warnings, also with -o beside them;
// returns the warning lines.
function mergeWarnings(maps, what) {
  const expected = SourceMap.mergeMaps(maps.map((m) => fs.readFileSync(m, 'utf8'))).toString();
  const r = cli(['merge', ...maps, '--allow-warnings']);
  assert.strictEqual(r.status, 0, `${what}: ${r.stderr}`);
  assert.strictEqual(r.stdout, `${expected}\n`, what);
  const out = path.join(path.dirname(maps[0]), 'out.map');
  const written = cli(['merge', ...maps, '-o', out, '--allow-warnings']);
  assert.strictEqual(fs.readFileSync(out, 'utf8'), expected, what);
  assert.strictEqual(written.stderr, r.stderr, what);
  return warnings(r.stderr);
}

// Either form of the warning: no segment keeps a position, or few do and the maps fit the other way round.
const ORDER_ASKED = /^vornik-sourcemap: warning: .*: are the maps in the wrong order\? They go last step first/;
const WRONG_ORDER = /^vornik-sourcemap: warning: no segment of the merged map has an original position, though the inputs have some: are the maps in the wrong order\? They go last step first/;

test('merge warns about maps in the wrong order, and not about maps in the right one', () => {
  const cases = [
    ['the example chain, first step first', [...EXAMPLE_MAPS].reverse(), [WRONG_ORDER]],
    ['the example chain, middle maps swapped (some segments still resolve)', [EXAMPLE_MAPS[0], EXAMPLE_MAPS[2], EXAMPLE_MAPS[1]], []],
    ['the example chain, last step first', EXAMPLE_MAPS, []],
    ['the last step\'s map alone', [EXAMPLE_MAPS[0]], []],
  ];
  for (const [what, maps, expected] of cases) {
    const lines = mergeWarnings(maps, what);
    assert.strictEqual(lines.length, expected.length, `${what}: ${lines.join('\n')}`);
    expected.forEach((pattern, i) => assert.match(lines[i], pattern, what));
  }
});

test('merge warns about a map with several sources before the last map, and not about one given last', async () => {
  const dir = tmpDir(dirs);
  await bundleChain(dir, false);
  const [minified, bundle, a] = ['bundle.2.js.map', 'bundle.1.js.map', 'a.1.js.map'].map((m) => path.join(dir, m));
  const cases = [
    ['the bundle\'s map with one of its inputs\' maps', [minified, bundle, a], 1],
    ['the bundle\'s map alone after the minifier\'s', [minified, bundle], 0],
    ['the bundle\'s map alone', [bundle], 0],
  ];
  for (const [what, maps, count] of cases) {
    const lines = mergeWarnings(maps, what);
    assert.strictEqual(lines.length, count, `${what}: ${lines.join('\n')}`);
    if (count === 0) continue;
    assert.match(lines[0], new RegExp(`^vornik-sourcemap: warning: ${bundle.replace(/[.]/g, '\\.')} lists 3 sources but is not the last map given`), what);
    assert.match(lines[0], /segments of the other sources come out wrong/, what);
    assert.match(lines[0], /let `chain <output\.js>` find the maps of a bundle's sources and merge each in its place \(from JavaScript, the `load` option of mergeMaps does it\)$/, what);
    assert.doesNotMatch(lines[0], /webpack|rollup/, what);
  }
});

test('a merge whose maps look out of order writes its output and exits with 1, unless --allow-warnings', async () => {
  const dir = tmpDir(dirs);
  const output = await bundleChain(dir, false);
  const [minified, bundle] = ['bundle.2.js.map', 'bundle.1.js.map'].map((m) => path.join(dir, m));
  const cases = [
    // Most of its segments find none in the minifier's one line; a few do, so that the result is not empty.
    ['the bundle\'s map (of several sources) before the minifier\'s', [bundle, minified]],
    ['the example chain, first step first', [...EXAMPLE_MAPS].reverse()],
  ];
  for (const [what, maps] of cases) {
    const out = path.join(path.dirname(maps[0]), 'out.map');
    fs.rmSync(out, { force: true });
    const r = cli(['merge', ...maps, '-o', out]);
    assert.strictEqual(r.status, 1, `${what}: ${r.stderr}`);
    assert.strictEqual(fs.readFileSync(out, 'utf8'), SourceMap.mergeMaps(maps.map((m) => fs.readFileSync(m, 'utf8'))).toString(),
      `${what}: the output is written as it is`);
    const said = warnings(r.stderr);
    assert.ok(said.some((line) => ORDER_ASKED.test(line)), `${what}: ${r.stderr}`);
    assert.match(said[said.length - 1], /^vornik-sourcemap: the maps look out of order .*--allow-warnings lets it pass\)$/, what);
    const allowed = cli(['merge', ...maps, '--allow-warnings']);
    assert.strictEqual(allowed.status, 0, `${what}: ${allowed.stderr}`);
    assert.ok(warnings(allowed.stderr).some((line) => ORDER_ASKED.test(line)), what);
  }
  for (const args of [['merge', minified, bundle], ['chain', output], ['lookup', output, '1:1'], ['view', output, '-o', '-']]) {
    const r = cli([...args, '--allow-warnings'], { cwd: dir });
    assert.strictEqual(r.status, 0, `${args[0]} takes --allow-warnings: ${r.stderr}`);
    assert.strictEqual(warnings(r.stderr).length, 0, `${args.join(' ')}: in order, no warning`);
  }
});

test('--version prints the package\'s version', () => {
  const { version } = JSON.parse(fs.readFileSync(path.join(ROOT, 'package.json'), 'utf8'));
  for (const args of [['--version'], ['-V'], ['merge', '--version']]) {
    const r = cli(args);
    assert.strictEqual(r.status, 0, args.join(' '));
    assert.strictEqual(r.stdout, `${version}\n`, args.join(' '));
  }
});

test('merge reads one of its maps from standard input as -', () => {
  const expected = cli(['merge', ...EXAMPLE_MAPS]).stdout;
  const r = cli(['merge', EXAMPLE_MAPS[0], '-', EXAMPLE_MAPS[2]], { input: fs.readFileSync(EXAMPLE_MAPS[1]) });
  assert.strictEqual(r.status, 0, r.stderr);
  assert.strictEqual(r.stdout, expected);

  const bad = cli(['merge', EXAMPLE_MAPS[0], '-'], { input: '{"mappings":' });
  assert.strictEqual(bad.status, 1);
  assert.match(bad.stderr, /^vornik-sourcemap: \(standard input\): not a valid source map/);
  assert.strictEqual(cli(['merge', '-', '-'], { input: '' }).status, 2);
});
