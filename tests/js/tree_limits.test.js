'use strict';
// A tree that load gives is finite: paths that name one file are one source,
// so a map that names its own file by another path closes a cycle; and a tree
// deeper than maxDepth maps, or of more than maxMaps maps, ends with a failure
// that names the source and the limit. A loaded map's stale ignore list entry
// no longer fails the tree.
const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { SourceMap } = require('../..');
const { dataLimitKB, noDataLimit } = require('./support/data_limit');

const MESSAGE = '[Vornik-SourceMap] Internal SourceMap Error';
// AddressSanitizer's shadow memory does not fit under a data-size limit.
const underSanitizer = /libasan/.test(process.env.LD_PRELOAD || '');

// A map of one segment, at 0:0 of its first source.
const map = (sources) => JSON.stringify({ version: 3, sources, names: [], mappings: 'AAAA' });

// A loader from a table of map texts by path, noting each path offered.
function tableLoader(table) {
  const offered = [];
  const load = (source) => {
    offered.push(source);
    return table[source] ?? null;
  };
  return { load, offered };
}

// Merges `root` with `load` and returns what it threw.
function thrownBy(root, options) {
  try {
    SourceMap.mergeMaps([root], options);
  } catch (error) {
    return error;
  }
  assert.fail('the merge did not throw');
}

// x.js's map names d/%2e%2e/x.js, which a loader that decodes and normalises
// the path (as one on disk does) reads as x.js again: the path offered grew at
// every level and the tree never ended. Run in a child under a data-size and
// a time limit, so that the endless tree fails this test alone.
test('the endless tree of one file that names itself by another path ends with the cycle error', { skip: noDataLimit }, () => {
  const code = `
    const path = require('node:path');
    const { SourceMap } = require(${JSON.stringify(path.join(__dirname, '..', '..'))});
    const map = (sources) => JSON.stringify({ version: 3, sources, names: [], mappings: 'AAAA' });
    const load = (source) => (path.posix.normalize(decodeURI(source)) === 'x.js' ? map(['d/%2e%2e/x.js']) : null);
    try {
      SourceMap.mergeMaps([map(['x.js'])], { load });
      process.stdout.write(JSON.stringify({ returned: true }));
    } catch (error) {
      process.stdout.write(JSON.stringify({ code: error.code, message: error.message, source: error.source }));
    }`;
  const limit = underSanitizer ? '' : `ulimit -d ${dataLimitKB(512)} && `;
  const run = spawnSync('bash', ['-c', `${limit}exec "$0" -e "$1"`, process.execPath, code],
    { encoding: 'utf8', timeout: 20000 });
  assert.strictEqual(run.signal, null, `killed by ${run.signal}: ${run.stderr.slice(0, 500)}`);
  assert.strictEqual(run.status, 0, run.stderr.slice(0, 500));
  assert.deepStrictEqual(JSON.parse(run.stdout), {
    code: 'GenericFailure',
    message: `${MESSAGE}, the maps of these sources form a cycle: x.js -> x.js (named \`d/%2e%2e/x.js\`)`,
    source: 'x.js',
  });
});

// [paths the root names, the paths offered to load]: one file by several
// paths is offered once, by the first; an escaped separator is no separator.
const ONE_FILE = [
  [['a/x.js', 'a/%78.js', 'a/b/../x.js', 'a/%2E%2e/a/x.js'], ['a/x.js']],
  [['a/x.js', 'a%2Fx.js', 'a%5cx.js'], ['a/x.js', 'a%2Fx.js', 'a%5cx.js']],
  [['x.js', 'x.js%'], ['x.js', 'x.js%']],
  [['webpack://app/x.js', 'webpack:/app/x.js'], ['webpack://app/x.js', 'webpack:/app/x.js']],
];

test('paths that name one file once percent-decoded and normalised are one source, offered once', () => {
  for (const [sources, expected] of ONE_FILE) {
    const { load, offered } = tableLoader({});
    const document = JSON.parse(SourceMap.mergeMaps([map(sources)], { load }).toString());
    assert.deepStrictEqual(offered, expected, sources.join(' '));
    // The stored paths stay as they were.
    assert.deepStrictEqual(document.sources, sources, sources.join(' '));
  }
  // The map loaded for the first path is merged in the places of all of them.
  const root = JSON.stringify({ version: 3, sources: ['a/x.js', 'a/%78.js'], names: [], mappings: 'AAAA,CCAA' });
  const { load } = tableLoader({ 'a/x.js': map(['x.ts']) });
  const document = JSON.parse(SourceMap.mergeMaps([root], { load }).toString());
  assert.deepStrictEqual(document.sources, ['a/x.js', 'a/%78.js', 'a/x.ts']);
  assert.strictEqual(document.mappings, 'AEAA,CAAA');
});

test('maxDepth and maxMaps take a positive integer, and refuse anything else naming the option', () => {
  for (const key of ['maxDepth', 'maxMaps']) {
    for (const value of [0, -1, 1.5, NaN, Infinity, 2 ** 53, '3', null, true, 3n]) {
      assert.throws(() => SourceMap.mergeMaps([map(['a.js'])], { [key]: value }), {
        code: 'InvalidArg', message: `Option \`${key}\` must be a positive integer`,
      }, `${key}: ${String(value)}`);
    }
    for (const value of [1, 256, 2 ** 53 - 1, undefined]) {
      assert.strictEqual(SourceMap.mergeMaps([map(['a.js'])], { [key]: value, load: () => null }).toString(),
        SourceMap.mergeMaps([map(['a.js'])]).toString(), `${key}: ${value}`);
    }
  }
});

// m1.js's map names m2.js, ... down to m<depth>.js, whose map names m<depth + 1>.js, which has none.
function deepTree(depth) {
  const table = {};
  for (let k = 1; k <= depth; k++) table[`m${k}.js`] = map([`m${k + 1}.js`]);
  return table;
}

// [maxDepth (undefined: the default), the depth of the tree, the source beyond the limit or null].
const DEPTHS = [
  [3, 3, null],
  [3, 4, 'm4.js'],
  [1, 1, null],
  [1, 2, 'm2.js'],
  [undefined, 256, null],
  [undefined, 257, 'm257.js'],
];

test('a tree deeper than maxDepth maps ends naming the map beyond it, and the option', () => {
  for (const [maxDepth, depth, beyond] of DEPTHS) {
    const { load } = tableLoader(deepTree(depth));
    const label = `maxDepth ${maxDepth}, ${depth} deep`;
    if (beyond === null) {
      const document = JSON.parse(SourceMap.mergeMaps([map(['m1.js'])], { load, maxDepth }).toString());
      assert.strictEqual(document.sources.at(-1), `m${depth + 1}.js`, label);
      continue;
    }
    const error = thrownBy(map(['m1.js']), { load, maxDepth });
    assert.strictEqual(error.code, 'GenericFailure', label);
    assert.strictEqual(error.message, `${MESSAGE}, the map of \`${beyond}\` lies ${depth} maps deep in the tree, `
      + `beyond the limit of ${maxDepth ?? 256} (the option maxDepth raises it)`, label);
    assert.strictEqual(error.source, beyond, label);
    assert.strictEqual(error.input, undefined, label);
  }
});

// A root of `count` sources s0.js ... with a map each.
function wideTree(count) {
  const sources = Array.from({ length: count }, (_, i) => `s${i}.js`);
  const table = Object.fromEntries(sources.map((source) => [source, map([`${source}.ts`])]));
  return { root: map(sources), table };
}

// [maxMaps (undefined: the default), the maps of the tree, the source beyond the limit or null].
// The limit itself is tried with small ones; the default only beyond it, as a
// tree of 100,000 maps takes seconds under WebAssembly.
const COUNTS = [
  [5, 5, null],
  [4, 5, 's4.js'],
  [1, 2, 's1.js'],
  [undefined, 100001, 's100000.js'],
];

test('a tree of more than maxMaps maps ends naming the map beyond it, and load is not called again', () => {
  for (const [maxMaps, count, beyond] of COUNTS) {
    const { root, table } = wideTree(count);
    const { load, offered } = tableLoader(table);
    const label = `maxMaps ${maxMaps}, ${count} maps`;
    if (beyond === null) {
      SourceMap.mergeMaps([root], { load, maxMaps });
      assert.strictEqual(offered.length, 2 * count, label);
      continue;
    }
    const error = thrownBy(root, { load, maxMaps });
    assert.strictEqual(error.code, 'GenericFailure', label);
    assert.strictEqual(error.message, `${MESSAGE}, the map of \`${beyond}\` is map ${count} of the tree, `
      + `beyond the limit of ${maxMaps ?? 100000} (the option maxMaps raises it)`, label);
    assert.strictEqual(error.source, beyond, label);
    assert.strictEqual(offered.at(-1), beyond, label);
  }
});

test('a loaded map\'s ignoreList entry past its sources is dropped with a warning naming the source', () => {
  const { load } = tableLoader({ 'a.js': JSON.stringify({ ...JSON.parse(map(['a.ts'])), ignoreList: [0, 4] }) });
  const warnings = [];
  const document = SourceMap.mergeMaps([map(['a.js'])], { load, ignoreList: true, onWarning: (w) => warnings.push(w) }).toString();
  const message = 'the map of `a.js` lists ignoreList entry 4, not below its 1 sources: the entry is dropped';
  assert.deepStrictEqual(warnings, [{ code: 'StaleIgnoreList', source: 'a.js', message }]);
  assert.deepStrictEqual(JSON.parse(document).ignoreList, [1]);
  assert.throws(() => SourceMap.mergeMaps([map(['a.js'])], { load, ignoreList: true, strict: true }), (error) => {
    assert.strictEqual(error.message, `${MESSAGE}, ${message}`);
    assert.strictEqual(error.source, 'a.js');
    assert.strictEqual(error.input, undefined);
    return true;
  });
});
