'use strict';
// vornik-sourcemap/remapping against @jridgewell/remapping 2.3.5: the same
// call gives the same result (its keys in order, its JSON, its decoded
// mappings) and asks the loader the same things in the same order, for every
// option, input form, loader answer and tree; errors are of remapping's class
// and name the map at fault.
const test = require('node:test');
const assert = require('node:assert');
const { Worker } = require('node:worker_threads');
const { TraceMap } = require('@jridgewell/trace-mapping');
const theirs = require('@jridgewell/remapping');
const ours = require('vornik-sourcemap/remapping');
const { FORMS, compare, outcome, randomCall } = require('../tools/remapping_compare');

const json = (map) => JSON.stringify(map);

// The same call on both sides: no difference, and the outcome.
function same(call) {
  const { difference, ours: outcomeOfOurs } = compare(ours, theirs, call);
  assert.strictEqual(difference, null);
  return outcomeOfOurs;
}

test('the module is the function, for require and import, and its result remapping\'s class of object', async () => {
  assert.strictEqual(typeof ours, 'function');
  assert.strictEqual(ours.name, 'remapping');
  assert.strictEqual(ours.length, 3);
  assert.deepStrictEqual(Object.keys(ours), []);
  const imported = await import('vornik-sourcemap/remapping');
  assert.strictEqual(imported.default, ours);
  assert.deepStrictEqual(Object.keys(imported), ['default']);
  const map = json({ version: 3, file: 'out.js', mappings: 'AAAA', sources: ['a.js'], names: [] });
  const [a, b] = [theirs(map, () => null), ours(map, () => null)];
  assert.strictEqual(b.constructor.name, a.constructor.name);
  const members = (result) => Object.getOwnPropertyNames(Object.getPrototypeOf(result));
  assert.deepStrictEqual(members(b), members(a));
  assert.deepStrictEqual(Object.getOwnPropertyDescriptors(b), Object.getOwnPropertyDescriptors(a));
  // toString is the JSON of the fields as they are now.
  b.file = 'renamed.js';
  assert.strictEqual(b.toString(), JSON.stringify(b));
});

// A chain: the minifier's map over Babel's over tsc's, with names at each
// step, a content, a sourceRoot and an ignore list.
const CHAIN = [
  json({ version: 3, file: 'app.min.js', mappings: 'AAAAA,CAAC,CAAEC,CAAG,CAAI', sources: ['app.babel.js'], names: ['a', 'b'] }),
  json({ version: 3, file: 'app.babel.js', mappings: 'AAAA,CAAC,CAACA,CAAC,CAAC;AACA', sources: ['app.tsc.js'], names: ['tmp'] }),
  json({
    version: 3, file: 'app.tsc.js', mappings: 'AAAAA,EAAE,EAAEC;AACA', sources: ['app.ts', 'lib.ts'], sourceRoot: '../src',
    sourcesContent: ['const app = 1;'], names: ['app', 'lib'], x_google_ignoreList: [1],
  }),
];

test('every option, in every input form, one map or a chain, gives remapping\'s result', () => {
  const optionsCases = [undefined, null, true, false, 'yes', {}, { excludeContent: true }, { decodedMappings: true },
    { excludeContent: true, decodedMappings: true }, { excludeContent: 0, decodedMappings: 'yes' }];
  for (const form of FORMS) {
    for (const options of optionsCases) {
      for (const maps of [CHAIN, CHAIN.slice(2), CHAIN.slice(1)]) {
        same({ maps, form, options });
        if (maps.length === 1) same({ maps, form, options, single: true });
      }
    }
  }
});

test('the options are read once the maps are traced, decodedMappings first, as remapping reads them', () => {
  const read = [];
  const options = {
    get excludeContent() { read.push('excludeContent'); return true; },
    get decodedMappings() { read.push('decodedMappings'); return true; },
  };
  const result = ours(CHAIN.slice(2), () => { read.push('loader'); return null; }, options);
  assert.deepStrictEqual(read, ['loader', 'loader', 'decodedMappings', 'excludeContent']);
  assert.ok(Array.isArray(result.mappings));
  assert.ok(!('sourcesContent' in result));
});

// Sources as remapping resolves them: sourceRoot, URLs, absolute and
// relative paths, each against the path its map was loaded for.
const SOURCES = ['a.js', './b.js', '../c.js', '../../d.js', '/abs/e.js', 'dir/../f.js', 'http://cdn.com/x/../g.js',
  'webpack://app/./src/h.js', 'file:///tmp/i.js', '//host/j.js', '?q', '#h', '', null, 'C:\\k.js', 'a:b/l.js'];
const ROOTS = [undefined, '', 'src', 'src/', '/root', 'http://cdn.com/r', 'webpack:///', '../up'];
const LOCATIONS = ['', 'x.js', 'dir/sub/x.js', '../up/x.js', '/abs/x.js', 'http://h.com/p/x.js', 'webpack://app/./x.js',
  'file:///tmp/x.js', './x.js'];

test('sources resolve as remapping resolves them: sourceRoot, URLs and paths against where a map was loaded', () => {
  const mappings = SOURCES.map((_, i) => (i === 0 ? 'AAAA' : 'CCAA')).join(',');
  for (const sourceRoot of ROOTS) {
    const leaf = json({ version: 3, mappings, sources: SOURCES, sourceRoot, names: [] });
    for (const location of LOCATIONS) {
      const root = json({ version: 3, mappings: 'AAAA', sources: ['mid.js'], names: [] });
      const onLoad = (file, ctx) => {
        if (ctx.depth !== 1) return null;
        ctx.source = location;
        return JSON.parse(leaf);
      };
      const outcomeOfOurs = same({ maps: [root], onLoad });
      assert.strictEqual(outcomeOfOurs.calls.length, 1 + SOURCES.length);
    }
  }
});

test('the loader is asked depth first, each time a map names a source, with remapping\'s context', () => {
  const root = json({ version: 3, mappings: 'AAAA,CCAA,CCAA,CDAA', sources: ['a.js', 'b.js', 'a.js'], sourcesContent: ['A', 'B'], names: [] });
  const loads = {
    'a.js': json({ version: 3, mappings: 'AAAA,CCAA', sources: ['x.js', '../y.js'], sourcesContent: [null, 'Y'], names: [] }),
    'b.js': json({ version: 3, mappings: 'AAAAA', sources: ['sub/z.js'], names: ['nm'] }),
    'sub/z.js': json({ version: 3, mappings: 'AAAA', sources: ['q.js'], names: [] }),
  };
  for (const form of FORMS) {
    const { calls } = same({ maps: [root], loads, form });
    assert.deepStrictEqual(calls.map(([file, ctx]) => `${file} < ${ctx.importer} @${ctx.depth}`), [
      'a.js <  @1', 'x.js < a.js @2', '../y.js < a.js @2', 'b.js <  @1', 'sub/z.js < b.js @2', 'sub/q.js < sub/z.js @3',
      'a.js <  @1', 'x.js < a.js @2', '../y.js < a.js @2',
    ]);
    assert.deepStrictEqual(calls[0][2], ['importer', 'depth', 'source', 'content', 'ignore']);
  }
  // Through a chain, the loader sees the sources of its last map.
  same({ maps: [...CHAIN.slice(0, 2), root], loads });
});

test('what the loader sets on its context and gives back decides each source, as in remapping', () => {
  const root = json({
    version: 3, mappings: 'AAAA,CCAA,CCAA,CCAA', sources: ['a.js', 'b.js', 'c.js', 'd.js'],
    sourcesContent: ['A', 'B', null], names: [], ignoreList: [0, 3],
  });
  const sub = { version: 3, mappings: 'AAAA', sources: ['s.ts'], sourcesContent: ['S'], names: [] };
  const answers = [
    ['moves an original', (ctx) => { ctx.source = 'moved/a.ts'; }],
    ['moves a map, whose sources then resolve there', (ctx) => { ctx.source = 'deep/dir/b.js'; return sub; }],
    ['gives a content', (ctx) => { ctx.content = 'given'; }],
    ['clears a content', (ctx) => { ctx.content = null; }],
    ['ignores a source', (ctx) => { ctx.ignore = true; }],
    ['un-ignores one', (ctx) => { ctx.ignore = false; }],
    ['ignores by truthiness', (ctx) => { ctx.ignore = 1; }],
    ['sets ignore to null', (ctx) => { ctx.ignore = null; }],
    ['empties the source', (ctx) => { ctx.source = ''; }],
    ['a content beside a map counts for nothing', (ctx) => { ctx.content = 'lost'; return sub; }],
    ['gives a text', () => JSON.stringify(sub)],
    ['gives a decoded map', () => ({ ...sub, mappings: [[[0, 0, 0, 0]]] })],
    ['gives an empty text', () => ''],
    ['gives 0', () => 0],
    ['gives false', () => false],
    ['gives undefined', () => undefined],
  ];
  for (const [what, answer] of answers) {
    for (const target of ['a.js', 'b.js', 'c.js', 'd.js']) {
      const onLoad = (file, ctx) => (file === target ? answer(ctx) ?? null : null);
      const { difference } = compare(ours, theirs, { maps: [root], onLoad });
      assert.strictEqual(difference, null, `${what}, for ${target}`);
    }
  }
});

// Segments that remapping leaves out or traces in its own way, one rule a case.
const RULES = [
  ['a column before the first segment of its line finds nothing', ['AAAA,EAAE', 'EAAA']],
  ['a line the map lacks, or an empty one, finds nothing', ['AAAA,EACA,EACA', 'AAAA;;AAAA']],
  ['of several segments at a column, the first', ['AAAA,EAAC,EAAC', 'AAAA,EAAC,AAAC,AAAC']],
  ['between segments, the last one before', ['AAAA,EAAE', 'AAAA,CAAC,AAAC,EAAE']],
  ['beyond the last segment, the last one', ['AAAA,UAAU', 'AAAA,EAAE']],
  ['a sourceless segment below gives a sourceless one', ['AAAA,EAAE,EAAE,EAAE', 'AAAA,EAAE,C,CAAE']],
  ['a sourceless segment at the start of a line, or after another, is left out', ['A,C,CAAA,C,C,CAAC;A,CAAA', 'AAAA,CAAC']],
  ['a segment repeating the one before is left out', ['AAAA,CAAA,CAAA,CAAC,CAAD', 'AAAA']],
  ['segments out of order are traced in column order', ['KAAA,LAAC,AAAE,CAAA', 'AAAA,CAAC,CAAC,CAAC,CAAC,CAAC']],
  ['trailing lines without segments are dropped', ['AAAA;;;A;;', 'AAAA']],
];

test('each rule of remapping\'s tracing gives remapping\'s segments', () => {
  for (const [what, [later, earlier]] of RULES) {
    const maps = [
      json({ version: 3, mappings: later, sources: ['mid.js'], names: ['outer'] }),
      json({ version: 3, mappings: earlier, sources: ['src.js'], names: ['inner'] }),
    ];
    for (const form of FORMS) {
      for (const options of [undefined, { decodedMappings: true }]) {
        const { difference } = compare(ours, theirs, { maps, form, options });
        assert.strictEqual(difference, null, what);
      }
    }
  }
});

test('names: the deepest map that gives one, an empty name counting as none', () => {
  const maps = [
    json({ version: 3, mappings: 'AAAAA,EAAEC,EAAEC,EAAE', sources: ['mid.js'], names: ['outer', 'o2', 'o3'] }),
    json({ version: 3, mappings: 'AAAA,EAAEA,EAAEC,EAAE', sources: ['src.js'], names: ['', 'inner'] }),
  ];
  for (const form of FORMS) same({ maps, form, options: { decodedMappings: true } });
  const result = ours(maps, () => null, { decodedMappings: true });
  assert.deepStrictEqual(result.names, ['outer', 'inner']);
});

test('contents and ignored sources of originals that share a path, and of a source the loader empties', () => {
  const maps = [json({
    version: 3, mappings: 'AAAA,CCAA,CCAA,CCAA', sources: ['a.js', 'a.js', 'b.js', ''], sourcesContent: ['1', null, null, 'x'],
    names: [], ignoreList: [2, 3],
  })];
  for (const form of FORMS) same({ maps, form });
  for (const form of FORMS) same({ maps: [json({ ...JSON.parse(maps[0]), sourcesContent: [null, '2', null] })], form });
});

test('results longer than the add-on hands over in one run: a line of segments, as many names, sources and ignored ones', () => {
  // 2500: every list longer than a run; 600: the names and the ignore list
  // fit in one, the sources and contents do not; 400: all but the contents fit.
  for (const count of [2500, 600, 400]) {
    const segments = Array.from({ length: count }, (_, i) => [i, i, 0, 0, i]);
    const maps = [json({ version: 3, mappings: [segments, segments.slice(0, 3)], sources: segments.map((_, i) => `s${i}.js`),
      sourcesContent: segments.map((_, i) => (i % 2 ? `content ${i}` : null)), names: segments.map((_, i) => `n${i}`),
      ignoreList: segments.map((_, i) => i).filter((i) => i % 3 === 0) })];
    for (const options of [undefined, { decodedMappings: true }]) {
      const { json: document, mappings } = same({ maps, form: 'decoded', options });
      const { names, sources, sourcesContent, ignoreList } = JSON.parse(document);
      assert.deepStrictEqual([names.length, sources.length, sourcesContent.length, ignoreList.length],
        [count, count, count, Math.ceil(count / 3)], `${count}`);
      if (options) assert.strictEqual(mappings[0].length, count);
    }
  }
});

test('a run of random chains and trees gives remapping\'s results, loader calls and errors', () => {
  let calls = 0;
  for (let seed = 1; seed <= 1500; seed++) {
    const call = randomCall(seed);
    const { difference, ours: outcomeOfOurs } = compare(ours, theirs, call);
    assert.strictEqual(difference, null, `random call ${seed}`);
    calls += outcomeOfOurs.calls.length;
  }
  assert.ok(calls > 1500, `only ${calls} loader calls`);
});

// Where remapping throws, the drop-in throws the same class of error, with a
// message that names the map at fault.
const map = (fields) => ({ version: 3, mappings: 'AAAA', sources: ['a.js'], names: [], ...fields });
const ERRORS = [
  ['a map that is a number', [5], null, /input map 0: is a number, not a source map/],
  ['a map that is null', [null], null, /input map 0: is null/],
  ['a JSON text of null', ['null'], null, /input map 0: is null/],
  ['a text that is no JSON', [map(), '{"version": 3,'], null, /^input map 1: /],
  ['no sources', [{ version: 3, mappings: 'AAAA' }], null, /input map 0: `sources` is not an array/],
  ['an index map', [{ version: 3, sections: [{ offset: { line: 0, column: 0 }, map: map() }] }], null, /input map 0: is an index map/],
  ['mappings that are no string or array', [{ version: 3, mappings: 5, sources: [] }], null, /input map 0: `mappings` is a number/],
  ['no mappings', [map({ mappings: undefined })], null, /input map 0: `mappings` is undefined/],
  ['an empty array', [], null, /the array is empty/],
  ['a map before the last with two sources', [map({ sources: ['a', 'b'] }), map()], null, /^Transformation map 0 must have exactly one source file/],
  ['a segment naming a source the map lacks', [map({ mappings: 'AAAA,ACAA' })], null, /input map 0: a segment refers to a source beyond/],
  ['a loader that is no function', [map()], 'not a function', /^loader is not a function$/],
  ['a loaded text that is no JSON', [map()], () => '{', /the map the loader gave for `a.js`: /],
  ['a loaded map that is a number', [map()], () => 5, /the map the loader gave for `a.js`: is a number/],
  ['a loaded map without sources', [map()], (f) => (f === 'a.js' ? {} : null), /the map the loader gave for `a.js`: `sources`/],
  ['null options', [map()], () => null, /reading 'decodedMappings'/, null],
];

test('bad input throws remapping\'s class of error, with a message that names the map', () => {
  for (const [what, maps, loader, message, options] of ERRORS) {
    const call = (remapping) => () => remapping(structuredClone(maps.length === 1 ? maps[0] : maps), loader === 'not a function' ? 5 : loader ?? (() => null), options);
    let expected = null;
    assert.throws(call(theirs), (error) => { expected = error.constructor; return true; }, what);
    assert.throws(call(ours), (error) => {
      assert.strictEqual(error.constructor, expected, `${what}: ${error.message}`);
      assert.match(error.message, message, what);
      return true;
    }, what);
  }
  // Beside the message, the map at fault as the add-on's errors give it.
  assert.throws(() => ours([map(), '{'], () => null), (error) => error.input === 1 && error.code === 'InvalidArg');
  assert.throws(() => ours(map(), () => '{'), (error) => error.source === 'a.js' && error.code === 'InvalidArg');
});

// What remapping reads without a word (and makes garbage of) is refused,
// with an error that names the map and says what is wrong.
const GARBAGE = [
  ['a decoded segment of two numbers', { mappings: [[[0, 0]]] }, TypeError, /line 0 of the decoded `mappings` is not an array of 1, 4 or 5/],
  ['a decoded line that is no array', { mappings: [[[0, 0, 0, 0]], 5] }, TypeError, /line 1 of the decoded `mappings` is not an array$/],
  ['a negative decoded value', { mappings: [[[0, 0, 0, -1]]] }, TypeError, /holds a value that is not an integer/],
  ['a decoded value that is a string', { mappings: [[['3']]] }, TypeError, /holds a value that is not an integer/],
  ['a decoded value with a fraction', { mappings: [[[1.5]]] }, TypeError, /holds a value that is not an integer/],
  ['a mappings text that is no VLQ', { mappings: 'AA!A' }, Error, /the mappings do not decode: VlqInvalidDigit \(at offset 2, line 0/],
  ['a segment naming a name beyond `names`', { mappings: 'AAAAC', names: ['x'] }, Error, /a segment refers to a name beyond its `names`/],
  ['a name that is no string, where a segment uses it', { mappings: 'AAAAA', names: [5] }, TypeError, /`names\[0\]` is a number, not a string/],
  ['a source that is no string', { sources: [5] }, TypeError, /`sources\[0\]` is a number, not a string or null/],
  ['a content that is no string', { sourcesContent: [{}] }, TypeError, /`sourcesContent\[0\]` is an object, not a string or null/],
];

test('a TraceMap, which remapping takes as it is, is refused with what to give instead', () => {
  const traced = new TraceMap(map({ sourceRoot: 'src' }), 'dir/x.js');
  assert.strictEqual(theirs(traced, () => null).sources[0], 'dir/src/a.js');
  assert.throws(() => ours(traced, () => null), /^Error: input map 0: is a TraceMap of @jridgewell\/trace-mapping/);
});

test('what remapping reads without a word is refused, naming the map, in every form it can come in', () => {
  for (const [what, fields, kind, message] of GARBAGE) {
    const bad = map(fields);
    for (const input of [[bad], [map(), bad]]) {
      assert.doesNotThrow(() => theirs(structuredClone(input), () => null), what);
      assert.throws(() => ours(structuredClone(input), () => null), (error) => {
        assert.strictEqual(error.constructor, kind, `${what}: ${error.message}`);
        assert.ok(error.message.startsWith(`input map ${input.length - 1}: `), `${what}: ${error.message}`);
        assert.match(error.message, message, what);
        return true;
      }, what);
    }
    // The same map given by the loader.
    assert.throws(() => ours(map(), (file, ctx) => (ctx.depth === 1 ? structuredClone(bad) : null)),
      (error) => error instanceof kind && error.message.startsWith('the map the loader gave for `a.js`: '), what);
  }
});

test('what the loader throws propagates as it is; a loader that never stops giving maps ends in a RangeError', () => {
  const thrown = new RangeError('from the loader');
  assert.throws(() => ours(map(), () => { throw thrown; }), (error) => error === thrown);
  let calls = 0;
  assert.throws(() => ours(map(), () => { calls++; return map(); }), (error) => {
    assert.ok(error instanceof RangeError);
    assert.match(error.message, /nest more than \d+ deep, at `a.js`/);
    return true;
  });
  assert.ok(calls > 1000);
  // remapping runs out of stack on the same loader.
  assert.throws(() => theirs(map(), () => map()), RangeError);
});

test('the drop-in works in a worker thread, and gives the main thread\'s result there', async () => {
  const code = `
    const { parentPort, workerData } = require('node:worker_threads');
    const remapping = require(${JSON.stringify(require.resolve('vornik-sourcemap/remapping'))});
    parentPort.postMessage(remapping(workerData, () => null).toString());
  `;
  const expected = ours(CHAIN, () => null).toString();
  const results = await Promise.all([0, 1, 2].map(() => new Promise((resolve, reject) => {
    const worker = new Worker(code, { eval: true, workerData: CHAIN });
    worker.once('message', resolve);
    worker.once('error', reject);
  })));
  for (const result of results) assert.strictEqual(result, expected);
  assert.strictEqual(outcome(ours, { maps: CHAIN }).json, expected);
});
