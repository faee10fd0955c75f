'use strict';
// SourceMap.mergeMapsAsync, the promise form of mergeMaps: it resolves to
// what mergeMaps returns (the same document, byte for byte) and rejects with
// what mergeMaps throws, hands on the same warnings in the same order, takes
// a `load` that returns promises, with a level's loads pending together, and
// ends when its signal aborts.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { SourceMap } = require('../..');
const { randomChain } = require('../tools/random_chain');
const { encodeMappings } = require('../../lib/vlq');
const { underWasm } = require('./support/build');
const { NO_BUNDLERS } = require('./support/bundlers');

const EXAMPLES = path.join(__dirname, '..', '..', 'examples');
const CORPUS = path.join(__dirname, '..', '..', 'corpus');

function map(sources, lines, extra = {}) {
  return JSON.stringify({ version: 3, sources, names: [], mappings: encodeMappings(lines), ...extra });
}

// What a thrown value shows: an Error's name, code, message and the fields
// the add-on sets; any other value as it is.
function shown(thrown) {
  if (!(thrown instanceof Error)) return { value: thrown };
  const { name, code, message, input, detail, source, warning } = thrown;
  return { name, code, message, input, detail, source, warning };
}

// What a merge gives: its document, or what it threw; and the warnings on the way.
function syncOutcome(texts, options) {
  const warnings = [];
  try {
    const merged = SourceMap.mergeMaps(texts, withWarnings(options, warnings));
    return { document: merged.toString(), warnings };
  } catch (thrown) {
    return { thrown: shown(thrown), warnings };
  }
}

async function asyncOutcome(texts, options, receiver = SourceMap) {
  const warnings = [];
  try {
    const promise = SourceMap.mergeMapsAsync.call(receiver, texts, withWarnings(options, warnings));
    assert.ok(promise instanceof Promise);
    const merged = await promise;
    return { document: merged.toString(), warnings };
  } catch (thrown) {
    return { thrown: shown(thrown), warnings };
  }
}

function withWarnings(options, warnings) {
  if (options === null || typeof options !== 'object' || !('onWarning' in options)) return options;
  return { ...options, onWarning: (warning) => { warnings.push(warning); options.onWarning(warning); } };
}

// A load from a table of map texts by path, in three forms: returning the
// text, a promise of it, and a promise that settles after a random delay, so
// that a level's loads settle out of their order.
function loaders(table) {
  const text = (source) => table[source] ?? null;
  const delayed = (value) => new Promise((resolve) => { setTimeout(() => resolve(value), Math.floor(Math.random() * 4)); });
  return {
    sync: text,
    promised: (source) => Promise.resolve(text(source)),
    delayed: (source) => delayed(text(source)),
  };
}

// ---------------------------------------------------------------------------
// The same documents.

function longText(units) {
  // The JSON text's unit 2^20 - 1 is the first half of a surrogate pair,
  // where a text in parts is cut; é and — are two and three bytes in UTF-8.
  const head = '{"mappings":"AAAA","sources":["a.js"],"sourcesContent":["';
  const content = 'é'.repeat((1 << 20) - 1 - head.length) + '😀' + '—x'.repeat(Math.max(0, (units - (1 << 20)) / 2));
  const text = JSON.stringify({ mappings: 'AAAA', sources: ['a.js'], sourcesContent: [content] });
  assert.strictEqual(text.charCodeAt((1 << 20) - 1), 0xd83d);
  return text;
}

const examples = ['cart.3.js.map', 'cart.2.js.map', 'cart.1.js.map'].map((f) => fs.readFileSync(path.join(EXAMPLES, f), 'utf8'));
const sectioned = JSON.stringify({
  version: 3,
  sections: [
    { offset: { line: 0, column: 0 }, map: JSON.parse(map(['x.js'], [[[0, 0, 0, 0]]])) },
    { offset: { line: 1, column: 4 }, map: JSON.parse(map(['y.js'], [[[0, 0, 3, 1]]], { ignoreList: [0] })) },
  ],
});

const CHAINS = [
  ['the example chain (tsc, Babel, terser)', examples],
  ...[1, 2, 3, 4, 5, 6].map((seed) => [`random chain ${seed}`, randomChain(seed, { length: 1 + (seed % 4), lines: 120 })]),
  ['a chain large enough for the pool, its texts read as they come', randomChain(50, { length: 3, lines: 6000, perLine: 14 })],
  ['texts of over a million UTF-16 units, copied in parts', [longText(1 << 20), longText(3 << 20)]],
  ['an index map', [map(['a.js'], [[[0, 0, 0, 0], [4, 0, 1, 0]]]), sectioned]],
];

const OPTION_SETS = [
  undefined,
  { keepNames: true, dropUnreferenced: true },
  { ignoreList: true, file: 'out.js' },
  { onWarning() {}, keepNames: true },
];

test('mergeMapsAsync resolves to the document of mergeMaps on every chain, with each set of options', async () => {
  for (const [label, texts] of CHAINS) {
    for (const options of OPTION_SETS) {
      const expected = syncOutcome(texts, options);
      assert.ok(expected.document, label);
      assert.deepStrictEqual(await asyncOutcome(texts, options), expected, `${label}, ${JSON.stringify(options)}`);
    }
  }
});

test('on a subclass it resolves to an object of the subclass', async () => {
  class Sub extends SourceMap {}
  const merged = await Sub.mergeMapsAsync(examples);
  assert.ok(merged instanceof Sub);
  assert.strictEqual(merged.toString(), SourceMap.mergeMaps(examples).toString());
});

test('many merges pending at once each resolve to their own document', async () => {
  const chains = Array.from({ length: 60 }, (_, seed) => randomChain(seed + 100, { length: 1 + (seed % 3), lines: 40 }));
  const documents = await Promise.all(chains.map(async (texts) => (await SourceMap.mergeMapsAsync(texts)).toString()));
  assert.deepStrictEqual(documents, chains.map((texts) => SourceMap.mergeMaps(texts).toString()));
});

// Trees made by hand: [label, the chain, the table of maps by path, options].
const TREES = [
  ['a diamond', [map(['a.js', 'b.js'], [[[0, 0, 0, 0], [5, 1, 0, 0]]])], {
    'a.js': map(['c.js'], [[[0, 0, 1, 2]]]),
    'b.js': map(['c.js'], [[[0, 0, 2, 4]]]),
    'c.js': map(['c.ts'], [[], [[2, 0, 10, 0, 0]], [[4, 0, 20, 0]]], { names: ['ten'] }),
  }],
  ['three levels, with ignore lists and a stale entry', [map(['lib/mod.js'], [[[0, 0, 0, 0], [4, 0, 1, 0], [8, 0, 2, 0]]])], {
    'lib/mod.js': map(['../gen/a.js', '../gen/b.js'], [[[0, 0, 3, 1]], [[0, 1, 0, 2]], [[0, 0, 9, 9]]], { ignoreList: [1, 5] }),
    'gen/a.js': map(['../src/a.ts'], [[], [], [], [[0, 0, 30, 3]]]),
    'gen/b.js': map(['b.ts'], [[[0, 0, 7, 7]]]),
  }, { ignoreList: true, onWarning() {} }],
  ['a level wider than the loads pending at once', [map(Array.from({ length: 40 }, (_, i) => `m${i}.js`),
    [Array.from({ length: 40 }, (_, i) => [i * 3, i, 0, 0])])],
  Object.fromEntries(Array.from({ length: 40 }, (_, i) => [`m${i}.js`, map([`m${i}.ts`], [[[0, 0, i, 1]]])]))],
];

test('a tree gives the document and the warnings of mergeMaps, whether load returns texts or promises settling in any order', async () => {
  for (const [label, texts, table, options = {}] of TREES) {
    const load = loaders(table);
    const expected = syncOutcome(texts, { ...options, load: load.sync });
    assert.ok(expected.document, label);
    for (const form of ['sync', 'promised', 'delayed']) {
      assert.deepStrictEqual(await asyncOutcome(texts, { ...options, load: load[form] }), expected, `${label}, ${form}`);
    }
  }
});

test('a real tree (tsc per module, rollup, terser) gives the document of mergeMaps', { skip: NO_BUNDLERS }, async (t) => {
  const { rollupTree, chainTexts, treeLoader } = require('../tools/corpus/tree');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vornik-async-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const tree = await rollupTree(dir);
  const texts = chainTexts(tree);
  const load = treeLoader(tree);
  const expected = SourceMap.mergeMaps(texts, { load, keepNames: true }).toString();
  const promised = (source, context) => new Promise((resolve) => { setImmediate(() => resolve(load(source, context))); });
  assert.strictEqual((await SourceMap.mergeMapsAsync(texts, { load: promised, keepNames: true })).toString(), expected);
});

// The corpus of the benchmarks, where it has been made (npm run corpus).
const corpus = fs.existsSync(path.join(CORPUS, 'manifest.json'))
  ? JSON.parse(fs.readFileSync(path.join(CORPUS, 'manifest.json'), 'utf8')).chains
  : null;
test('every chain and tree of the benchmark corpus gives the document of mergeMaps',
  { skip: corpus === null && 'no corpus here (npm run corpus makes it)' }, async () => {
    const read = (file) => fs.readFileSync(path.join(CORPUS, file), 'utf8');
    for (const chain of corpus) {
      const texts = chain.maps.map(read);
      const table = Object.fromEntries(Object.entries(chain.loads ?? {}).map(([source, file]) => [source, read(file)]));
      const options = chain.loads ? { load: (source) => table[source] ?? null } : undefined;
      const asyncOptions = chain.loads ? { load: async (source) => table[source] ?? null } : undefined;
      const expected = SourceMap.mergeMaps(texts, options).toString();
      assert.strictEqual((await SourceMap.mergeMapsAsync(texts, asyncOptions)).toString(), expected, chain.name);
    }
  });

// ---------------------------------------------------------------------------
// The same errors.

const small = map(['a.js'], [[[0, 0, 0, 0]]]);
const throwingElement = [small];
Object.defineProperty(throwingElement, 1, { get() { throw new RangeError('an element'); } });
// mergeMaps stops at the number and never reads the element after it.
const numberBeforeGetter = [small, 7];
Object.defineProperty(numberBeforeGetter, 2, { get() { throw new RangeError('read after the number'); } });
class Refusing extends SourceMap {
  constructor() {
    throw new TypeError('refused');
  }
}

// [label, texts, options, receiver]
const FAILURES = [
  ['no array', 'x'],
  ['no argument', undefined],
  ['an empty array', []],
  ['an element that is no string', [small, 7]],
  ['an element whose getter throws', throwingElement],
  ['an element that is no string before one whose getter throws', numberBeforeGetter],
  ['a text that does not read', [small, '{"mappings":1}']],
  ['a malformed mappings text', [small, '{"mappings":"AA!A","sources":["x"]}']],
  ['an unknown option', [small], { keepNames: true, colour: 'red' }],
  ['an option of the wrong type', [small], { maxMaps: 0 }],
  ['strict with a warning', [map(['p.js', 'q.js'], [[[0, 0, 0, 0]]]), small], { strict: true }],
  ['an onWarning that throws', [map(['p.js', 'q.js'], [[[0, 0, 0, 0]]]), small], { onWarning() { throw new SyntaxError('no'); } }],
  ['a load that throws', [small], { load() { throw new URIError('load'); } }],
  ['a load that throws what is no Error', [small], { load() { throw 42; } }],
  ['a load that gives a number', [small], { load: () => 5 }],
  ['a map beyond maxMaps', [small], { maxMaps: 1 }, undefined, { 'a.js': map(['b.js'], [[[0, 0, 0, 0]]]), 'b.js': small }],
  ['a map beyond maxDepth', [small], { maxDepth: 1 }, undefined, { 'a.js': map(['b.js'], [[[0, 0, 0, 0]]]), 'b.js': small }],
  ['a cycle', [small], {}, undefined, { 'a.js': map(['b.js'], [[[0, 0, 0, 0]]]), 'b.js': map(['a.js'], [[[0, 0, 0, 0]]]) }],
  ['a loaded map that does not read', [small], {}, undefined, { 'a.js': '{"mappings":"AAAA",}' }],
  ['a receiver whose constructor throws', [small], undefined, Refusing],
];

test('mergeMapsAsync rejects with what mergeMaps throws', async () => {
  for (const [label, texts, options, receiver = SourceMap, table] of FAILURES) {
    const syncOptions = table ? { ...options, load: loaders(table).sync } : options;
    const asyncOptions = table ? { ...options, load: loaders(table).delayed } : options;
    const warnings = [];
    let expected;
    try {
      SourceMap.mergeMaps.call(receiver, texts, withWarnings(syncOptions, warnings));
      assert.fail(`${label}: mergeMaps merged`);
    } catch (thrown) {
      expected = { thrown: shown(thrown), warnings };
    }
    assert.deepStrictEqual(await asyncOutcome(texts, asyncOptions, receiver), expected, label);
  }
});

test('a receiver that is no constructor rejects as mergeMaps throws, naming mergeMapsAsync', async () => {
  await assert.rejects(SourceMap.mergeMapsAsync.call({}, [small]), {
    code: 'InvalidArg', message: 'Failed to initialize class `mergeMapsAsync`',
  });
  assert.throws(() => SourceMap.mergeMaps.call({}, [small]), { message: 'Failed to initialize class `mergeMaps`' });
});

// ---------------------------------------------------------------------------
// load's promises.

test('a level\'s loads are pending together, at most 16 at once, each source offered once in the order of mergeMaps', async () => {
  const [, texts, table] = TREES[2];
  const offered = [];
  let pending = 0;
  let most = 0;
  const load = (source, context) => {
    offered.push([source, context]);
    pending++;
    most = Math.max(most, pending);
    return new Promise((resolve) => {
      setTimeout(() => {
        pending--;
        resolve(table[source] ?? null);
      }, 2);
    });
  };
  await SourceMap.mergeMapsAsync(texts, { load });
  const syncOffered = [];
  const syncLoad = (source, context) => {
    syncOffered.push([source, context]);
    return table[source] ?? null;
  };
  SourceMap.mergeMaps(texts, { load: syncLoad });
  assert.deepStrictEqual(offered, syncOffered);
  assert.strictEqual(most, 16);
});

test('the first failure in the level\'s order wins, whichever settles first, and no source is offered after a failure', async () => {
  const root = map(['a.js', 'b.js', 'c.js', 'd.js'], [[[0, 0, 0, 0], [2, 1, 0, 0], [4, 2, 0, 0], [6, 3, 0, 0]]]);
  const offered = [];
  const later = (value, ms, fails) => new Promise((resolve, reject) => {
    setTimeout(() => (fails ? reject(value) : resolve(value)), ms);
  });
  const load = (source) => {
    offered.push(source);
    if (source === 'a.js') return later(small, 15);
    if (source === 'b.js') return later(new Error('b, the first failure in order'), 10, true);
    if (source === 'c.js') return later(new Error('c, the first failure to settle'), 1, true);
    return null;
  };
  await assert.rejects(SourceMap.mergeMapsAsync([root], { load }), { message: 'b, the first failure in order' });
  assert.deepStrictEqual(offered, ['a.js', 'b.js', 'c.js', 'd.js']);
  const stops = [];
  const throwing = (source) => {
    stops.push(source);
    if (source === 'b.js') throw new Error('at once');
    return Promise.resolve(null);
  };
  await assert.rejects(SourceMap.mergeMapsAsync([root], { load: throwing }), { message: 'at once' });
  assert.deepStrictEqual(stops, ['a.js', 'b.js']);
});

test('a load that rejects with what is no Error rejects the merge with it; a thenable is awaited', async () => {
  await assert.rejects(SourceMap.mergeMapsAsync([small], { load: () => Promise.reject(undefined) }), (v) => v === undefined);
  const thenable = { then: (resolve) => resolve(map(['a.ts'], [[[0, 0, 3, 3]]])) };
  const merged = await SourceMap.mergeMapsAsync([small], { load: (s) => (s === 'a.js' ? thenable : null) });
  assert.deepStrictEqual(JSON.parse(merged.toString()).sources, ['a.js', 'a.ts']);
});

test('mergeMaps still refuses a load that returns a promise', () => {
  assert.throws(() => SourceMap.mergeMaps([small], { load: async () => null }), {
    code: 'StringExpected', message: 'load must return a string, null or undefined', source: 'a.js',
  });
});

// ---------------------------------------------------------------------------
// signal.

function assertAbortError(thrown, reason) {
  assert.ok(thrown instanceof Error);
  assert.strictEqual(thrown.name, 'AbortError');
  assert.strictEqual(thrown.code, 'ABORT_ERR');
  assert.strictEqual(thrown.message, 'The operation was aborted');
  assert.strictEqual(thrown.cause, reason);
  return true;
}

// Where the abort comes: [label, texts, options(abort) for the merge, abort
// after the call].
const big = randomChain(60, { length: 3, lines: 20000, perLine: 14 });
const ABORTS = [
  ['before the call', [small], () => ({}), null, true],
  ['while the texts are copied', [longText(12 << 20)], () => ({}), (abort) => setImmediate(abort)],
  ['while the pool has the merge', big, () => ({}), (abort) => abort()],
  ['while a level\'s loads are pending', [small], (abort) => ({
    load: () => { setTimeout(abort, 1); return new Promise(() => {}); },
  })],
  ['between the levels of a tree', [small], (abort) => ({
    load: (source) => {
      if (source === 'a.ts') abort();
      return source === 'a.js' ? map(['a.ts'], [[[0, 0, 0, 0]]]) : null;
    },
  })],
  ['in onWarning, before the tree', [map(['p.js', 'q.js'], [[[0, 0, 0, 0]]]), small], (abort) => ({
    onWarning: abort,
    load: () => assert.fail('no source is offered once the merge is aborted'),
  })],
];

test('an aborted merge rejects with an AbortError at each phase, its reason as the cause', async () => {
  for (const [label, texts, makeOptions, after, before] of ABORTS) {
    const controller = new AbortController();
    const reason = new Error(`aborted ${label}`);
    const abort = () => controller.abort(reason);
    if (before) abort();
    const promise = SourceMap.mergeMapsAsync(texts, { ...makeOptions(abort), signal: controller.signal });
    if (after) after(abort);
    await assert.rejects(promise, (thrown) => assertAbortError(thrown, reason), label);
  }
});

test('an abort after the merge settled changes nothing', async () => {
  const controller = new AbortController();
  const merged = await SourceMap.mergeMapsAsync(examples, { signal: controller.signal });
  controller.abort();
  assert.strictEqual(merged.toString(), SourceMap.mergeMaps(examples).toString());
  // The signal has no listener of the merge left.
  const { getEventListeners } = require('node:events');
  assert.strictEqual(getEventListeners(controller.signal, 'abort').length, 0);
});

test('signal must be an AbortSignal; mergeMaps takes none', async () => {
  for (const signal of [null, 5, 'abort', {}]) {
    await assert.rejects(SourceMap.mergeMapsAsync([small], { signal }), {
      code: 'InvalidArg', message: 'Option `signal` must be an AbortSignal',
    }, String(signal));
  }
  assert.throws(() => SourceMap.mergeMaps([small], { signal: new AbortController().signal }), {
    code: 'InvalidArg', message: 'Unknown option `signal`',
  });
});

// ---------------------------------------------------------------------------
// The steps behind it.

test('the add-on\'s steps refuse what is not a merge of theirs, and a merge in the wrong state', async () => {
  const steps = require('../..')[Symbol.for('vornik-sourcemap.mergeSteps')];
  assert.ok(Object.isFrozen(steps));
  const foreign = [undefined, {}, 'job', SourceMap.mergeMaps([small]).toExternalSourcemap()];
  for (const name of ['add', 'proceed', 'warnings', 'level', 'give', 'result', 'stop', 'release']) {
    for (const value of foreign) {
      assert.throws(() => steps[name](value), { code: 'InvalidArg', message: 'Given value is no merge of this module' }, name);
    }
  }
  const job = steps.begin([small, small], undefined);
  assert.throws(() => steps.proceed(job, () => {}), { message: 'The texts of this merge are not all added' });
  steps.add(job, small);
  assert.throws(() => steps.add(job, 'abc', 2), { message: 'The parts of a text must make up its length' });
  assert.throws(() => steps.add(job, 'abc', 3.5), { message: 'The length of a text in parts must be a whole number of units' });
  assert.throws(() => steps.add(job, 7, 9), { message: 'A part of a text must be a string' });
  steps.add(job, small.slice(0, 5), small.length);
  assert.throws(() => steps.add(job, small), { message: 'The parts of a text must make up its length' });
  steps.add(job, small.slice(5));
  assert.throws(() => steps.add(job, small), { message: 'The texts of this merge are all added' });
  assert.throws(() => steps.level(job), { message: 'This merge does not wait for that' });
  assert.throws(() => steps.result(job, SourceMap), { message: 'This merge is not over' });
  assert.throws(() => steps.proceed(job, 5), { code: 'FunctionExpected' });
  // The WebAssembly build runs one step at a time on this thread (wait 0: the next may run).
  let wait;
  do {
    wait = await new Promise((resolve) => {
      steps.proceed(job, resolve);
      if (!underWasm) assert.throws(() => steps.level(job), { message: 'A step of this merge is under way' });
    });
  } while (wait === 0);
  assert.strictEqual(wait, 3);
  assert.strictEqual(steps.result(job, SourceMap).toString(), SourceMap.mergeMaps([small, small]).toString());
  assert.throws(() => steps.result(job, SourceMap), { message: 'This merge is over' });
  steps.release(job);
  steps.release(job);
  steps.stop(job);
});
