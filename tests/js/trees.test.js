'use strict';
// Merging trees: `load` offers each source of the merged chain, then each
// source of every map it gives, and each loaded map is merged in place of its
// source. On real trees (tsc per module, bundled by rollup and minified by
// terser; bundled by esbuild) the result is checked against
// @jridgewell/remapping given the same disk loader; the rules of the loader's
// contract on small trees made by hand.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const remapping = require('@jridgewell/remapping');
const { TraceMap, decodedMappings } = require('@jridgewell/trace-mapping');
const { SourceMap } = require('../..');
const { CLASSES, crossCheck } = require('../tools/crosscheck');
const { rollupTree, esbuildTree, chainTexts, treeLoader } = require('../tools/corpus/tree');
const { encodeMappings } = require('../../lib/vlq');
const { storedSourcePath } = require('../../lib/disk/source_path');

const MESSAGE = '[Vornik-SourceMap] Internal SourceMap Error';

function tmpDir(t) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vornik-trees-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  return dir;
}

// Every segment as [generated line, column, source, original line, column, name].
function segments(document) {
  const traced = new TraceMap(typeof document === 'string' ? JSON.parse(document) : document);
  return decodedMappings(traced).flatMap((line, row) => line.map((s) => [
    row, s[0], s.length > 1 ? traced.sources[s[1]] : null, s[2] ?? null, s[3] ?? null, s.length > 4 ? traced.names[s[4]] : null,
  ]));
}

// ---------------------------------------------------------------------------
// Real trees.

// [name, make the tree, the classes of difference without and with keepNames].
const TREES = [
  // terser records the names it mangles, which tsc's maps do not give.
  ['tsc per module, rollup without a maps plugin, terser', rollupTree, [['name-from-later-map'], []]],
  // esbuild maps the start of a line whose first segment in tsc's map lies after its indentation.
  ['tsc per module, esbuild bundling the compiled files as they are', esbuildTree, [['before-first-segment'], ['before-first-segment']]],
];

for (const [name, make, classes] of TREES) {
  test(`${name}: every segment leads to the TypeScript, where remapping's does, but for the documented classes`, async (t) => {
    const tree = await make(tmpDir(t));
    const texts = chainTexts(tree);
    for (const keepNames of [false, true]) {
      const report = crossCheck(SourceMap, texts, { load: treeLoader(tree), keepNames });
      const label = `keepNames: ${keepNames}`;
      assert.deepStrictEqual(report.unexplained, [], label);
      assert.ok(report.positions > 100, `${label}: only ${report.positions} positions`);
      for (const cls of Object.keys(report.classes)) assert.ok(cls in CLASSES, `${label}: ${cls}`);
      // With keepNames a name comes from the deepest map that gives one, as remapping takes it.
      assert.deepStrictEqual(Object.keys(report.classes).sort(), classes[keepNames ? 1 : 0], label);
    }
    const merged = segments(SourceMap.mergeMaps(texts, { load: treeLoader(tree) }).toString());
    const mapped = merged.filter((s) => s[2] !== null);
    assert.ok(mapped.length > 100);
    assert.deepStrictEqual([...new Set(mapped.map((s) => s[2]))].sort(),
      ['../src/cart.ts', '../src/format/cents.ts', '../src/main.ts', '../src/money.ts', '../src/tax.ts']);
  });
}

test('the rollup tree with keepNames: the segments of remapping\'s map, names too, at every position', async (t) => {
  const tree = await rollupTree(tmpDir(t));
  const texts = chainTexts(tree);
  const report = crossCheck(SourceMap, texts, { load: treeLoader(tree), keepNames: true });
  assert.strictEqual(report.agree, report.positions);
  const theirs = segments(remapping(texts, treeLoader(tree)));
  const ours = new Set(segments(SourceMap.mergeMaps(texts, { load: treeLoader(tree), keepNames: true }).toString())
    .map((s) => JSON.stringify(s)));
  // remapping leaves out segments without an original position and repeats; ours keeps both.
  assert.deepStrictEqual(theirs.map((s) => JSON.stringify(s)).filter((s) => !ours.has(s)), []);
});

test('each source is offered once, breadth first, with its importer and depth', async (t) => {
  const tree = await rollupTree(tmpDir(t));
  const calls = [];
  SourceMap.mergeMaps(chainTexts(tree), { load: treeLoader(tree, calls) });
  const top = ['bundle.js', '../tsc/format/cents.js', '../tsc/money.js', '../tsc/tax.js', '../tsc/cart.js', '../tsc/main.js'];
  const modules = ['format/cents', 'money', 'tax', 'cart', 'main'];
  assert.deepStrictEqual(calls, [
    ...top.map((source) => [source, { importer: null, depth: 0 }]),
    ...modules.map((m) => [`../src/${m}.ts`, { importer: `../tsc/${m}.js`, depth: 1 }]),
  ]);
});

// The frames under the app's RangeError that name one of its files, with the
// folder left out.
function traceOf(file) {
  const run = spawnSync(process.execPath, ['--enable-source-maps', file], { encoding: 'utf8' });
  assert.notStrictEqual(run.status, 0, 'the app throws');
  return run.stderr.split('\n').filter((row) => /^\s+at /.test(row) && row.includes(path.dirname(path.dirname(file))))
    .map((row) => row.trim().replace(path.dirname(path.dirname(file)), '.'));
}

test('node --enable-source-maps on the minified output prints the TypeScript lines that remapping\'s map gives', async (t) => {
  const tree = await rollupTree(tmpDir(t));
  const texts = chainTexts(tree);
  const code = fs.readFileSync(path.join(tree.dir, tree.output), 'utf8').replace(/\/\/# sourceMappingURL=.*\s*$/, '');
  const write = (name, document) => {
    const file = path.join(tree.root, `${name}.js`);
    fs.writeFileSync(file, `${code}//# sourceMappingURL=${name}.js.map\n`);
    fs.writeFileSync(`${file}.map`, document);
    return file;
  };
  const reference = traceOf(write('reference', remapping(texts, treeLoader(tree)).toString()));
  const merged = traceOf(write('merged', SourceMap.mergeMaps(texts, { load: treeLoader(tree), keepNames: true }).toString()));
  assert.ok(reference.some((row) => /\.\/src\/money\.ts:5:\d+\)$/.test(row)), reference.join('\n'));
  assert.ok(reference.some((row) => row.includes('./src/main.ts:')), reference.join('\n'));
  assert.deepStrictEqual(merged, reference.map((row) => row.replace('reference.js', 'merged.js')));
});

test('without load, and with a load that finds no map, the document is the one of the chain alone', async (t) => {
  const tree = await rollupTree(tmpDir(t));
  const texts = chainTexts(tree);
  const alone = SourceMap.mergeMaps(texts).toString();
  assert.strictEqual(SourceMap.mergeMaps(texts, { load: undefined }).toString(), alone);
  assert.strictEqual(SourceMap.mergeMaps(texts, { load: () => null }).toString(), alone);
  assert.strictEqual(SourceMap.mergeMaps(texts, { load: () => undefined, keepNames: true }).toString(),
    SourceMap.mergeMaps(texts, { keepNames: true }).toString());
});

// ---------------------------------------------------------------------------
// Small trees made by hand. A map: its sources, its lines of segments
// ([column, source, line, column(, name)]) and its names.

function map(sources, lines, extra = {}) {
  return JSON.stringify({ version: 3, sources, names: [], mappings: encodeMappings(lines), ...extra });
}

// A loader from a table of map texts by path, noting each call.
function tableLoader(table) {
  const calls = [];
  const load = (source, context) => {
    calls.push([source, context.importer, context.depth]);
    return table[source] ?? null;
  };
  return { load, calls };
}

test('a diamond: a source that two maps name is loaded once, for the first of them', () => {
  const root = map(['a.js', 'b.js'], [[[0, 0, 0, 0], [5, 1, 0, 0]]]);
  const { load, calls } = tableLoader({
    'a.js': map(['c.js'], [[[0, 0, 1, 2]]]),
    'b.js': map(['c.js'], [[[0, 0, 2, 4]]]),
    'c.js': map(['c.ts'], [[], [[2, 0, 10, 0, 0]], [[4, 0, 20, 0]]], { names: ['ten'] }),
  });
  const merged = segments(SourceMap.mergeMaps([root], { load }).toString());
  assert.deepStrictEqual(merged, [[0, 0, 'c.ts', 10, 0, 'ten'], [0, 5, 'c.ts', 20, 0, null]]);
  assert.deepStrictEqual(calls, [['a.js', null, 0], ['b.js', null, 0], ['c.js', 'a.js', 1], ['c.ts', 'c.js', 2]]);
});

test('a source whose map has several sources of its own, three levels down', () => {
  // out.js -> lib/mod.js -> gen/a.js and gen/b.js -> src/a.ts and gen/b.ts
  const root = map(['lib/mod.js'], [[[0, 0, 0, 0], [4, 0, 1, 0], [8, 0, 2, 0]]]);
  const { load, calls } = tableLoader({
    'lib/mod.js': map(['../gen/a.js', '../gen/b.js'], [[[0, 0, 3, 1]], [[0, 1, 0, 2]], [[0, 0, 9, 9]]]),
    'gen/a.js': map(['../src/a.ts'], [[], [], [], [[0, 0, 30, 3]]]),
    'gen/b.js': map(['b.ts'], [[[0, 0, 7, 7]]]),
  });
  const merged = segments(SourceMap.mergeMaps([root], { load }).toString());
  assert.deepStrictEqual(merged, [
    [0, 0, 'src/a.ts', 30, 3, null],
    [0, 4, 'gen/b.ts', 7, 7, null],
    [0, 8, null, null, null, null], // gen/a.js has no line 10: only the generated column stays
  ]);
  assert.deepStrictEqual(calls, [
    ['lib/mod.js', null, 0],
    ['gen/a.js', 'lib/mod.js', 1], ['gen/b.js', 'lib/mod.js', 1],
    ['src/a.ts', 'gen/a.js', 2], ['gen/b.ts', 'gen/b.js', 2],
  ]);
});

// [importer, source its map names, the path offered to load and stored].
const RESOLUTION = [
  ['tsc/money.js', '../src/money.ts', 'src/money.ts'],
  ['a/b.js', 'c.ts', 'a/c.ts'],
  ['a/b/c.js', './d/../e.ts', 'a/b/e.ts'],
  ['x.js', '../y.ts', '../y.ts'],
  ['../up/m.js', '../../y.ts', '../../y.ts'],
  ['a/b.js', '/abs/z.ts', 'abs/z.ts'],
  ['a/b.js', 'file:///abs/z.ts', 'abs/z.ts'],
  ['a/b.js', 'webpack://app/z.ts', 'webpack://app/z.ts'],
  // Under a URL a source is a URL reference: the scheme and host stay.
  ['webpack://app/src/a.js', '../b.ts', 'webpack://app/b.ts'],
  ['webpack://app/./src/a.js', './c/b.ts', 'webpack://app/src/c/b.ts'],
  ['webpack:///src/a.js', '../../b.ts', 'webpack:///b.ts'],
];

test('a loaded map\'s source is resolved against the directory of the path it was loaded for, as the exported rule resolves it', () => {
  for (const [importer, source, expected] of RESOLUTION) {
    const { load, calls } = tableLoader({ [importer]: map([source], [[[0, 0, 4, 2]]]) });
    const document = JSON.parse(SourceMap.mergeMaps([map([importer], [[[0, 0, 0, 0]]])], { load }).toString());
    const label = `${importer} naming ${source}`;
    assert.deepStrictEqual(calls[1], [expected, importer, 1], label);
    assert.ok(document.sources.includes(expected), `${label}: ${document.sources}`);
    assert.deepStrictEqual(segments(document), [[0, 0, expected, 4, 2, null]], label);
    assert.strictEqual(storedSourcePath(source, { importer }), expected, `${label}: the add-on's exported rule`);
  }
});

// [a source of the chain's map, the form the document stores it in].
const STORED = [
  ['/abs/x.js', 'abs/x.js'],
  ['file:///a/b.ts', 'a/b.ts'],
  ['FILE://a/b.ts', 'a/b.ts'],
  ['./a//b.js', 'a/b.js'],
  ['a\\b.js', 'a/b.js'],
  ['a/./../b.js', 'a/../b.js'],
  ['C:\\x\\y.js', 'C:/x/y.js'],
  ['webpack:///x.js', 'webpack:///x.js'],
  ['/', ''],
];

test('the add-on\'s exported rule stores a path as the merged document does', () => {
  for (const [source, expected] of STORED) {
    const document = JSON.parse(SourceMap.mergeMaps([map([source], [[[0, 0, 0, 0]]])]).toString());
    assert.strictEqual(document.sources[0], expected, source);
    assert.strictEqual(storedSourcePath(source), expected, source);
    assert.strictEqual(storedSourcePath(source, { importer: null }), expected, source);
  }
});

test('the exported rule refuses what is not a path, with the code of its type', () => {
  const rule = require('../..')[Symbol.for('vornik-sourcemap.storedSourcePath')];
  const cases = [
    [[], 'StringExpected', 'The path must be a string'],
    [[7], 'StringExpected', 'The path must be a string'],
    [['a.js', 'b.js'], 'ObjectExpected', 'The options must be an object'],
    [['a.js', { importer: 7 }], 'StringExpected', 'Option `importer` must be a string'],
    [['a.js', { keepPaths: 'yes' }], 'BooleanExpected', 'Option `keepPaths` must be a boolean'],
    [['a.js', { sourceRoot: 7 }], 'StringExpected', 'Option `sourceRoot` must be a string'],
  ];
  for (const [args, code, message] of cases) {
    assert.throws(() => rule(...args), (error) => error.code === code && error.message === message, JSON.stringify(args));
  }
  assert.strictEqual(rule('x.js', { importer: 'a/b.js', other: true }), 'a/x.js');
});

test('the exported rule gives the paths that mergeMaps offers with keepPaths and sourceRoot', () => {
  // [source, its map's sourceRoot, the source whose map names it (none: the
  // chain's own), offered without the options, with keepPaths, with
  // sourceRoot, with both]
  const cases = [
    ['/abs/a.js', undefined, null, 'abs/a.js', '/abs/a.js', 'abs/a.js', '/abs/a.js'],
    ['a.js', '/root', null, 'a.js', 'a.js', 'root/a.js', '/root/a.js'],
    ['../x.ts', 'src', '/home/u/tsc/a.js', 'home/u/x.ts', '/home/u/x.ts', 'home/u/tsc/x.ts', '/home/u/tsc/x.ts'],
    ['./b.ts', undefined, 'webpack://app/src/a.js', 'webpack://app/src/b.ts', 'webpack://app/src/b.ts', 'webpack://app/src/b.ts',
      'webpack://app/src/b.ts'],
  ];
  const sets = [{}, { keepPaths: true }, { sourceRoot: true }, { keepPaths: true, sourceRoot: true }];
  for (const [source, sourceRoot, importer, ...expected] of cases) {
    const named = { version: 3, names: [], sources: [source], mappings: 'AAAA', ...(sourceRoot ? { sourceRoot } : {}) };
    const top = importer === null ? named : { version: 3, names: [], sources: [importer], mappings: 'AAAA' };
    sets.forEach((options, i) => {
      const label = `${source} (${sourceRoot}, ${importer}) ${JSON.stringify(options)}`;
      // What mergeMaps offers: the importer's source, named by the map loaded for the importer.
      const offered = [];
      const load = (path) => {
        offered.push(path);
        return importer !== null && offered.length === 1 ? JSON.stringify(named) : null;
      };
      SourceMap.mergeMaps([JSON.stringify(top)], { ...options, load });
      assert.strictEqual(offered.at(-1), expected[i], `${label}: offered by mergeMaps`);
      const rule = {
        importer: importer === null ? null : offered[0],
        keepPaths: options.keepPaths,
        sourceRoot: options.sourceRoot ? sourceRoot : null,
      };
      assert.strictEqual(storedSourcePath(source, rule), expected[i], `${label}: the exported rule`);
    });
  }
});

// A loaded map that names an empty source, merged in a child process, so
// that a crash fails this test alone.
test('a loaded map that names an empty source merges without a crash', () => {
  const code = `
    const { SourceMap } = require(${JSON.stringify(path.join(__dirname, '..', '..'))});
    const map = (sources) => JSON.stringify({ version: 3, sources, names: [], mappings: 'AAAA' });
    for (const importer of ['a/b.js', 'a.js', '']) {
      const document = SourceMap.mergeMaps([map([importer])], { load: (source, { depth }) => (depth === 0 ? map(['']) : null) });
      process.stdout.write(JSON.stringify(JSON.parse(document.toString()).sources) + '\\n');
    }`;
  const run = spawnSync(process.execPath, ['-e', code], { encoding: 'utf8' });
  assert.strictEqual(run.signal, null, `the child died of ${run.signal}`);
  assert.strictEqual(run.status, 0, run.stderr);
  assert.strictEqual(run.stdout.split('\n').filter(Boolean).length, 3, run.stdout);
});

test('a source without a map (null, undefined, or a path load does not know) keeps its position', () => {
  const root = map(['a.js', 'b.js', 'c.js'], [[[0, 0, 1, 1], [3, 1, 2, 2], [6, 2, 3, 3]]]);
  const { load } = tableLoader({ 'a.js': map(['a.ts'], [[], [[0, 0, 5, 5]]]) });
  const returns = { 'b.js': null, 'c.js': undefined };
  const merged = SourceMap.mergeMaps([root], {
    load: (source, context) => (source in returns ? returns[source] : load(source, context)),
  });
  assert.deepStrictEqual(segments(merged.toString()), [[0, 0, 'a.ts', 5, 5, null], [0, 3, 'b.js', 2, 2, null], [0, 6, 'c.js', 3, 3, null]]);
});

// [name, the maps by path, the message's list] with the root naming a.js.
const CYCLES = [
  ['two maps that name each other', { 'a.js': map(['b.js'], [[[0, 0, 0, 0]]]), 'b.js': map(['a.js'], [[[0, 0, 0, 0]]]) },
    'a.js -> b.js -> a.js'],
  ['a map that names its own file', { 'a.js': map(['a.js'], [[[0, 0, 0, 0]]]) }, 'a.js -> a.js'],
  ['a cycle below the top', {
    'a.js': map(['lib/b.js'], [[[0, 0, 0, 0]]]),
    'lib/b.js': map(['c.js'], [[[0, 0, 0, 0]]]),
    'lib/c.js': map(['b.js'], [[[0, 0, 0, 0]]]),
  }, 'lib/b.js -> lib/c.js -> lib/b.js'],
];

test('maps that lead back to a source on their own path fail, naming the files of the cycle', () => {
  for (const [name, table, cycle] of CYCLES) {
    const { load } = tableLoader(table);
    assert.throws(() => SourceMap.mergeMaps([map(['a.js'], [[[0, 0, 0, 0]]])], { load }), (error) => {
      assert.strictEqual(error.code, 'GenericFailure', name);
      assert.strictEqual(error.message, `${MESSAGE}, the maps of these sources form a cycle: ${cycle}`, name);
      assert.strictEqual(error.source, cycle.split(' -> ')[0], name);
      return true;
    }, name);
  }
});

test('what load throws propagates as it is, and load is not called again', () => {
  const thrown = new TypeError('the disk is gone');
  let calls = 0;
  const root = map(['a.js', 'b.js'], [[[0, 0, 0, 0], [2, 1, 0, 0]]]);
  assert.throws(() => SourceMap.mergeMaps([root], {
    load: (source) => {
      calls++;
      if (source === 'a.js') throw thrown;
      return null;
    },
  }), (error) => error === thrown);
  assert.strictEqual(calls, 1);
  for (const value of [42, 'text', null, undefined]) {
    assert.throws(() => SourceMap.mergeMaps([root], {
      load: () => {
        throw value;
      },
    }), (error) => error === value, String(value));
  }
});

// [what load returns, code, message, the fields of the error besides].
const BAD_RETURNS = [
  [42, 'StringExpected', 'load must return a string, null or undefined', { source: 'lib/a.js' }],
  [{ mappings: '' }, 'StringExpected', 'load must return a string, null or undefined', { source: 'lib/a.js' }],
  [true, 'StringExpected', 'load must return a string, null or undefined', { source: 'lib/a.js' }],
  ['not a map', 'GenericFailure', /^\[Vornik-SourceMap\] Internal SourceMap Error, map of `lib\/a\.js`: .+ at line 1 column 1$/,
    { source: 'lib/a.js' }],
  ['{"mappings": 7}', 'GenericFailure', /^\[Vornik-SourceMap\] Internal SourceMap Error, map of `lib\/a\.js`: /, { source: 'lib/a.js' }],
  [map(['x.ts'], [[[0, 3, 0, 0]]]), 'GenericFailure', MESSAGE,
    { source: 'lib/a.js', detail: { reason: 'SourceIndexOutOfRange', offset: 4, line: 0 } }],
  [JSON.stringify({ version: 3, sources: ['x.ts'], names: [], mappings: 'AA!A' }), 'GenericFailure', MESSAGE,
    { source: 'lib/a.js', detail: { reason: 'VlqInvalidDigit', offset: 2, line: 0 } }],
];

test('what load returns that is no map fails naming the source, not an input', () => {
  const root = map(['lib/a.js'], [[[0, 0, 0, 0]]]);
  for (const [returned, code, message, fields] of BAD_RETURNS) {
    const label = JSON.stringify(returned);
    assert.throws(() => SourceMap.mergeMaps([root], { load: (source) => (source === 'lib/a.js' ? returned : null) }), (error) => {
      assert.ok(error instanceof Error, label);
      assert.strictEqual(error.code, code, label);
      if (typeof message === 'string') assert.strictEqual(error.message, message, label);
      else assert.match(error.message, message, label);
      assert.strictEqual(error.input, undefined, label);
      assert.strictEqual(error.source, fields.source, label);
      assert.deepStrictEqual(error.detail === undefined ? undefined : { ...error.detail }, fields.detail, label);
      return true;
    });
  }
});

test('load that is not a function is refused before anything is read', () => {
  for (const value of [1, 'load', {}, [], true]) {
    assert.throws(() => SourceMap.mergeMaps([map(['a.js'], [])], { load: value }), (error) => {
      assert.strictEqual(error.code, 'InvalidArg');
      assert.strictEqual(error.message, 'Option `load` must be a function');
      return true;
    }, JSON.stringify(value));
  }
});

// The root names a.js (line 0) and lib.js (line 1); a.js's map leads to a.ts,
// naming only the first segment; lib.js's map marks its source ignored.
const OPTIONS_ROOT = map(['a.js', 'lib.js'], [[[0, 0, 0, 0, 0], [4, 0, 0, 6, 1]], [[0, 1, 0, 0]]], { names: ['outer', 'later'] });
const OPTIONS_TABLE = {
  'a.js': map(['a.ts'], [[[0, 0, 2, 0, 0], [6, 0, 3, 4]]], { names: ['inner'] }),
  'lib.js': map(['vendor/lib.ts'], [[[0, 0, 8, 0]]], { ignoreList: [0] }),
};

// [options, what the document holds].
const TREE_OPTIONS = [
  [{}, {
    segments: [[0, 0, 'a.ts', 2, 0, 'inner'], [0, 4, 'a.ts', 3, 4, null], [1, 0, 'vendor/lib.ts', 8, 0, null]],
    sources: ['a.js', 'lib.js', 'a.ts', 'vendor/lib.ts'], ignoreList: undefined, file: null,
  }],
  [{ keepNames: true }, {
    segments: [[0, 0, 'a.ts', 2, 0, 'inner'], [0, 4, 'a.ts', 3, 4, 'later'], [1, 0, 'vendor/lib.ts', 8, 0, null]],
  }],
  [{ dropUnreferenced: true }, { sources: ['a.ts', 'vendor/lib.ts'], names: ['inner'] }],
  [{ ignoreList: true }, { ignoreList: ['vendor/lib.ts'] }],
  [{ ignoreList: true, dropUnreferenced: true, file: 'out.js' }, { sources: ['a.ts', 'vendor/lib.ts'], ignoreList: [1], file: 'out.js' }],
];

test('the merge options apply to the whole tree', () => {
  for (const [options, expected] of TREE_OPTIONS) {
    const { load } = tableLoader(OPTIONS_TABLE);
    const document = JSON.parse(SourceMap.mergeMaps([OPTIONS_ROOT], { ...options, load }).toString());
    const label = JSON.stringify(options);
    if (expected.segments) assert.deepStrictEqual(segments(document), expected.segments, label);
    if (expected.sources) assert.deepStrictEqual(document.sources, expected.sources, label);
    if (expected.names) assert.deepStrictEqual(document.names, expected.names, label);
    if ('file' in expected) assert.strictEqual(document.file, expected.file, label);
    if ('ignoreList' in expected) {
      const ignored = document.ignoreList === undefined ? undefined
        : document.ignoreList.map((i) => (typeof expected.ignoreList[0] === 'string' ? document.sources[i] : i));
      assert.deepStrictEqual(ignored, expected.ignoreList, label);
    }
  }
});

test('onWarning and strict look at the chain of texts only, not at the loaded maps', () => {
  // The loaded map has several sources, which a chain's map before the last may not.
  const { load } = tableLoader({ 'a.js': map(['x.ts', 'y.ts'], [[[0, 0, 0, 0], [2, 1, 0, 0]]]) });
  const warnings = [];
  const merged = SourceMap.mergeMaps([map(['a.js'], [[[0, 0, 0, 0]]])], { load, onWarning: (w) => warnings.push(w), strict: false });
  assert.deepStrictEqual(warnings, []);
  assert.deepStrictEqual(segments(merged.toString()), [[0, 0, 'x.ts', 0, 0, null]]);
  assert.doesNotThrow(() => SourceMap.mergeMaps([map(['a.js'], [[[0, 0, 0, 0]]])], { load, strict: true }));
});
