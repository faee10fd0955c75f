'use strict';
// The options of SourceMap.mergeMaps(texts, options): how they are checked,
// what each one changes on small chains worked out by hand, the warnings and
// strict, the fields that errors carry, and that without options every
// document stays what it was.
const test = require('node:test');
const assert = require('node:assert');
const remapping = require('@jridgewell/remapping');
const { SourceMap, chain, twoSourcesMap, assertCallError } = require('./support/maps');
const { workerResult } = require('./support/worker');
const { encodeMappings } = require('../../lib/vlq');
const { segmentRows, shiftedByHand } = require('../tools/segments');

const INTERNAL = '[Vornik-SourceMap] Internal SourceMap Error';

const asText = (map) => (typeof map === 'string' ? map : JSON.stringify(map));

// Merges `maps` (objects or texts) and checks that the result passes through
// an external as it is; returns the document.
function merged(maps, options) {
  const map = SourceMap.mergeMaps(maps.map(asText), options);
  const document = map.toString();
  const copy = SourceMap.newFromExternalSourcemap(map.toExternalSourcemap());
  assert.strictEqual(copy.toString(), document, 'the copy made through an external');
  assert.strictEqual(copy.toUrl(), map.toUrl());
  return document;
}

// A minifier's map over mid.js, which the earlier map leads back to a.js.
//   col 0  -> mid.js 0:0, named `later`   (earlier: a.js 0:0, no name)
//   col 5  -> mid.js 0:4                   (earlier: a.js 0:10, `early`)
//   col 9  -> mid.js 0:4, named `later`   (earlier: a.js 0:10, `early`)
//   col 12    no original position
//   col 14 -> mid.js 0:0                   (earlier: a.js 0:0, no name)
const LATER = {
  version: 3, sources: ['mid.js'], names: ['later'],
  mappings: encodeMappings([[[0, 0, 0, 0, 0], [5, 0, 0, 4], [9, 0, 0, 4, 0], [12], [14, 0, 0, 0]]]),
};
// mid.js from a.js; unused.js and `spare` are in the tables only.
const EARLIER = {
  version: 3, sources: ['a.js', 'unused.js'], sourcesContent: ['A', 'U'], names: ['spare', 'early'],
  mappings: encodeMappings([[[0, 0, 0, 0], [4, 0, 0, 10, 1]]]),
};

// Three steps of one line each, columns 0, 3, 6 and 9 kept from step to step;
// which step names which column:
//   col:    0    3    6    9
//   last   n0    -   n0   n0
//   middle  -   n1    -   n1
//   first   -    -   n2    -
const lineOf = (named) => encodeMappings([[0, 3, 6, 9].map((c, i) => (named[i] ? [c, 0, 0, c, 0] : [c, 0, 0, c]))]);
const THREE = [
  { version: 3, sources: ['s1.js'], names: ['n0'], mappings: lineOf([true, false, true, true]) },
  { version: 3, sources: ['s2.js'], names: ['n1'], mappings: lineOf([false, true, false, true]) },
  { version: 3, sources: ['a.js'], names: ['n2'], mappings: lineOf([false, false, true, false]) },
];

const row = (column, source, line, sourceColumn, name = null) => [0, column, source, line, sourceColumn, name];

test('keepNames: a segment keeps its own map\'s name where the earlier map gives it none', () => {
  const cases = [
    ['two steps, without the option', [LATER, EARLIER], undefined, [
      row(0, 'a.js', 0, 0), row(5, 'a.js', 0, 10, 'early'), row(9, 'a.js', 0, 10, 'early'), [0, 12, null, null, null, null],
      row(14, 'a.js', 0, 0)]],
    ['two steps: `later` where the earlier map has no name, `early` over `later` where it has one', [LATER, EARLIER],
      { keepNames: true }, [
        row(0, 'a.js', 0, 0, 'later'), row(5, 'a.js', 0, 10, 'early'), row(9, 'a.js', 0, 10, 'early'),
        [0, 12, null, null, null, null], row(14, 'a.js', 0, 0)]],
    ['three steps, without the option', THREE, { keepNames: false }, [
      row(0, 'a.js', 0, 0), row(3, 'a.js', 0, 3), row(6, 'a.js', 0, 6, 'n2'), row(9, 'a.js', 0, 9)]],
    ['three steps: the name of the earliest step that gives one', THREE, { keepNames: true }, [
      row(0, 'a.js', 0, 0, 'n0'), row(3, 'a.js', 0, 3, 'n1'), row(6, 'a.js', 0, 6, 'n2'), row(9, 'a.js', 0, 9, 'n1')]],
  ];
  for (const [what, maps, options, rows] of cases) {
    assert.deepStrictEqual(segmentRows(merged(maps, options)), rows, what);
  }
});

test('keepNames gives the named segments that remapping gives', () => {
  const key = (r) => JSON.stringify(r);
  for (const [what, maps] of [['two steps', [LATER, EARLIER]], ['three steps', THREE]]) {
    const theirs = segmentRows(remapping(maps.map((m) => structuredClone(m)), () => null)).filter((r) => r[5] !== null);
    const ours = segmentRows(merged(maps, { keepNames: true }));
    assert.ok(theirs.length > 1, what);
    const ourKeys = new Set(ours.map(key));
    assert.deepStrictEqual(theirs.filter((r) => !ourKeys.has(key(r))), [], `${what}: each of remapping's named segments is ours`);
    // Remapping leaves out a segment that repeats the position and name before it (column 9 of LATER); ours keeps it.
    const theirKeys = new Set(theirs.map(key));
    const repeats = (r, i) => i > 0 && key(r.slice(2)) === key(ours[i - 1].slice(2));
    const extra = ours.filter((r, i) => r[5] !== null && !theirKeys.has(key(r)) && !repeats(r, i));
    assert.deepStrictEqual(extra, [], `${what}: ours has no other named segment`);
  }
});

test('dropUnreferenced: the tables keep only what some segment refers to, in their order', () => {
  const cases = [
    ['without the option every table is whole', [LATER, EARLIER], {},
      { sources: ['mid.js', 'a.js', 'unused.js'], sourcesContent: ['', 'A', 'U'], names: ['later', 'spare', 'early'] }],
    ['the intermediate file, the unused source with its content and the unused names go', [LATER, EARLIER],
      { dropUnreferenced: true }, { sources: ['a.js'], sourcesContent: ['A'], names: ['early'] }],
    ['a name that keepNames keeps stays, before the earlier map\'s', [LATER, EARLIER],
      { dropUnreferenced: true, keepNames: true }, { sources: ['a.js'], sourcesContent: ['A'], names: ['later', 'early'] }],
    ['three steps: only the first step\'s source and n2', THREE, { dropUnreferenced: true },
      { sources: ['a.js'], sourcesContent: [], names: ['n2'] }],
    ['a map alone: what its segments name, in its order', [{
      version: 3, sources: ['x.js', 'y.js', 'z.js'], sourcesContent: ['X', 'Y', 'Z'], names: ['p', 'q', 'r'],
      mappings: encodeMappings([[[0, 2, 0, 0, 2], [4, 0, 0, 0]]]),
    }], { dropUnreferenced: true }, { sources: ['x.js', 'z.js'], sourcesContent: ['X', 'Z'], names: ['r'] }],
    ['no segment with an original position: empty tables', [{ version: 3, sources: ['x.js'], names: ['p'], mappings: 'A,C' }],
      { dropUnreferenced: true }, { sources: [], sourcesContent: [], names: [] }],
  ];
  for (const [what, maps, options, tables] of cases) {
    const document = merged(maps, options);
    const map = JSON.parse(document);
    assert.deepStrictEqual({ sources: map.sources, sourcesContent: map.sourcesContent, names: map.names }, tables, what);
    // The segments say what they said before, re-indexed.
    assert.deepStrictEqual(segmentRows(document), segmentRows(merged(maps, { ...options, dropUnreferenced: false })), what);
  }
});

// Three steps: bundle.js (column 0 from its line 0, column 5 from line 1),
// lowered.js (line for line), then app.js (line 0), lib.js (line 1) and
// dead.js, which no segment names. The result lists bundle.js, lowered.js,
// app.js, lib.js, dead.js.
const MIN = { version: 3, sources: ['bundle.js'], names: [], mappings: encodeMappings([[[0, 0, 0, 0], [5, 0, 1, 0]]]) };
const LOWERED = { version: 3, sources: ['lowered.js'], names: [], mappings: encodeMappings([[[0, 0, 0, 0]], [[0, 0, 1, 0]]]) };
const BUNDLE = {
  version: 3, sources: ['app.js', 'lib.js', 'dead.js'], names: [], mappings: encodeMappings([[[0, 0, 0, 0]], [[0, 1, 0, 0]]]),
};

test('ignoreList: each input\'s list is carried down the chain to the sources it leads to', () => {
  const all = ['bundle.js', 'lowered.js', 'app.js', 'lib.js', 'dead.js'];
  const cases = [
    ['the first step ignores lib.js', [MIN, LOWERED, { ...BUNDLE, ignoreList: [1] }], {}, all, [3]],
    ['the first step\'s older x_google_ignoreList', [MIN, LOWERED, { ...BUNDLE, x_google_ignoreList: [1] }], {}, all, [3]],
    ['ignoreList over x_google_ignoreList', [MIN, LOWERED, { ...BUNDLE, ignoreList: [0], x_google_ignoreList: [1] }], {}, all, [2]],
    ['the middle step ignores lowered.js: it and what it leads to', [MIN, { ...LOWERED, ignoreList: [0] }, BUNDLE], {},
      all, [1, 2, 3]],
    // lowered.js, which the segments only pass through, is no source they lead to.
    ['the last step ignores bundle.js: it and the sources its segments lead to', [{ ...MIN, ignoreList: [0] }, LOWERED, BUNDLE],
      {}, all, [0, 2, 3]],
    ['two steps: the later step\'s source and what it leads to', [{ ...LOWERED, ignoreList: [0] }, BUNDLE], {},
      ['lowered.js', 'app.js', 'lib.js', 'dead.js'], [0, 1, 2]],
    ['a source no segment reaches stays ignored where it stays', [MIN, LOWERED, { ...BUNDLE, ignoreList: [2] }], {}, all, [4]],
    ['with dropUnreferenced: the indices of the sources kept', [MIN, { ...LOWERED, ignoreList: [0] }, BUNDLE],
      { dropUnreferenced: true }, ['app.js', 'lib.js'], [0, 1]],
    ['with dropUnreferenced, an ignored source that goes', [MIN, LOWERED, { ...BUNDLE, ignoreList: [2] }],
      { dropUnreferenced: true }, ['app.js', 'lib.js'], null],
    ['lists in two inputs', [MIN, { ...LOWERED, x_google_ignoreList: [0] }, { ...BUNDLE, ignoreList: [2] }], {},
      all, [1, 2, 3, 4]],
    ['no list', [MIN, LOWERED, BUNDLE], {}, all, null],
    ['empty lists', [{ ...MIN, ignoreList: [] }, LOWERED, { ...BUNDLE, x_google_ignoreList: [] }], {}, all, null],
  ];
  for (const [what, maps, options, sources, ignored] of cases) {
    const document = merged(maps, { ...options, ignoreList: true });
    const map = JSON.parse(document);
    assert.deepStrictEqual(map.sources, sources, what);
    assert.deepStrictEqual(map.ignoreList ?? null, ignored, what);
    if (ignored === null) {
      assert.ok(!document.includes('ignoreList'), `${what}: no key at all`);
    } else {
      assert.ok(document.endsWith(`"file":null,"ignoreList":${JSON.stringify(ignored)}}`), `${what}: the key comes last`);
    }
    // Without the option neither key is read nor written.
    const plain = merged(maps, { ...options, ignoreList: false });
    const unlisted = maps.map((map) => {
      const copy = { ...map };
      delete copy.ignoreList;
      delete copy.x_google_ignoreList;
      return copy;
    });
    assert.strictEqual(plain, merged(unlisted, options), what);
  }
});

// An entry past the sources of its map is dropped, with a StaleIgnoreList
// warning that names the input: the rest of the list applies, and the merge
// goes on (strict makes it a failure).
test('ignoreList drops an entry that is not below the input\'s number of sources, with a warning', () => {
  const cases = [
    ['ignoreList', [MIN, { ...LOWERED, ignoreList: [1] }, BUNDLE], { input: 1, message: 'input map 1 lists ignoreList entry 1, not below its 1 sources' }],
    ['x_google_ignoreList', [MIN, LOWERED, { ...BUNDLE, x_google_ignoreList: [0, 3] }],
      { input: 2, message: 'input map 2 lists ignoreList entry 3, not below its 3 sources', kept: [0] }],
    ['the first input', [{ ...MIN, ignoreList: [7] }, LOWERED], { input: 0, message: 'input map 0 lists ignoreList entry 7, not below its 1 sources' }],
    ['a map of no sources', [{ version: 3, mappings: '', ignoreList: [0, 2, 1] }],
      { input: 0, message: 'input map 0 lists ignoreList entry 0 (and 2 more), not below its 0 sources' }],
  ];
  for (const [what, maps, { input, message, kept = [] }] of cases) {
    const fullMessage = `${message}: the entry is dropped`;
    assert.deepStrictEqual(warningsOf(maps, { ignoreList: true }), [{ code: 'StaleIgnoreList', input, message: fullMessage }], what);
    // The document is the one of the list without the stale entries.
    const cleaned = maps.map((map) => {
      const list = map.ignoreList ?? map.x_google_ignoreList;
      if (!list) return map;
      const copy = { ...map, ignoreList: list.filter((entry) => kept.includes(entry)) };
      delete copy.x_google_ignoreList;
      return copy;
    });
    assert.strictEqual(merged(maps, { ignoreList: true }), merged(cleaned, { ignoreList: true }), what);
    assert.throws(() => SourceMap.mergeMaps(maps.map(asText), { ignoreList: true, strict: true }), (error) => {
      assert.strictEqual(error.code, 'GenericFailure', what);
      assert.strictEqual(error.message, `${INTERNAL}, ${fullMessage}`, what);
      assert.strictEqual(error.input, input, what);
      return true;
    });
    assert.deepStrictEqual(warningsOf(maps), [], `${what}: without the option the list is not read`);
  }
  // An entry that is no index at all fails as the JSON read does, naming the input.
  for (const entry of [-1, 0.5, '0', null]) {
    const maps = [MIN, { ...LOWERED, ignoreList: [entry] }].map(asText);
    assert.throws(() => SourceMap.mergeMaps(maps, { ignoreList: true }), (error) => {
      assert.strictEqual(error.code, 'GenericFailure');
      assert.ok(error.message.startsWith(`${INTERNAL}, input map 1: `), error.message);
      assert.strictEqual(error.input, 1);
      return true;
    }, JSON.stringify(entry));
  }
});

test('file: the document\'s "file" is the string given', () => {
  const cases = [
    ['a file name', 'app.min.js', '"app.min.js"'],
    ['an empty string', '', '""'],
    ['quotes, a backslash and a line break, escaped', 'a "b"\\c\nd', '"a \\"b\\"\\\\c\\nd"'],
    ['a control character', 'x\u0001y', '"x\\u0001y"'],
    ['letters beyond ASCII, as they are', 'dossier/été/日本.js', '"dossier/été/日本.js"'],
  ];
  for (const [what, file, json] of cases) {
    const document = merged(chain, { file });
    assert.strictEqual(JSON.parse(document).file, file, what);
    assert.ok(document.endsWith(`"file":${json}}`), `${what}: ${document.slice(-40)}`);
    assert.strictEqual(document.replace(`"file":${json}}`, '"file":null}'), merged(chain), what);
  }
  const both = merged([MIN, { ...LOWERED, ignoreList: [0] }], { file: 'min.js', ignoreList: true });
  assert.ok(both.endsWith('"file":"min.js","ignoreList":[1]}'), both);
});

test('an input\'s lineOffset and columnOffset work with each option as the positions moved by hand', () => {
  const named = { ...LATER, ignoreList: [0] };
  const options = [
    { keepNames: true }, { dropUnreferenced: true }, { ignoreList: true }, { file: 'out.js' },
    { keepNames: true, dropUnreferenced: true, ignoreList: true },
  ];
  // [what, the chain with an input given with offsets, the same chain moved by hand]
  const chains = [
    ['the later map, as keys', [{ ...named, lineOffset: 2, columnOffset: 3 }, EARLIER],
      [shiftedByHand(named, 2, 3), EARLIER]],
    ['the earlier map, as keys', [named, { ...EARLIER, columnOffset: 2 }], [named, shiftedByHand(EARLIER, 0, 2)]],
    ['the earlier map, as the array form', [named, [EARLIER.mappings, EARLIER.sources, EARLIER.sourcesContent, EARLIER.names, 1, 4]],
      [named, shiftedByHand(EARLIER, 1, 4)]],
  ];
  for (const option of options) {
    for (const [what, given, byHand] of chains) {
      const label = `${what}, ${JSON.stringify(option)}`;
      assert.strictEqual(merged(given, option), merged(byHand, option), label);
    }
  }
  assert.notDeepStrictEqual(segmentRows(merged(chains[0][1])), segmentRows(merged([LATER, EARLIER])), 'the offsets move the segments');
});

// A map of two sources, one of one source (line 0 from a.js), one whose only
// segment leads to line 5, where the map after it has none.
const TWO = JSON.parse(twoSourcesMap);
const ONE = { version: 3, sources: ['a.js'], names: [], mappings: 'AAAA' };
const TO_LINE_5 = { version: 3, sources: ['mid.js'], names: [], mappings: 'AAKA' };

// Merges with onWarning and returns the warnings it received.
function warningsOf(maps, options = {}) {
  const received = [];
  merged(maps, { ...options, onWarning: (warning) => received.push(warning) });
  return received;
}

test('onWarning receives each warning of the merge, in input order', () => {
  const several = (input, count) => ({
    code: 'SeveralSources', input,
    message: `input map ${input} lists ${count} sources but is not the last map given, so each of its segments is looked up in `
      + `input map ${input + 1} whatever source it names, and the segments of the other sources come out wrong; to merge each `
      + 'source\'s map in its place, pass them through the `load` option (or use `vornik-sourcemap chain`, or mergeFromFile '
      + 'of vornik-sourcemap/files, which find them on disk)',
  });
  const cases = [
    ['a map of two sources before the last', [TWO, ONE], [several(0, 2)]],
    ['two such maps, one warning each', [ONE, TWO, TWO, ONE], [several(1, 2), several(2, 2)]],
    ['a map of two sources last', [ONE, TWO], []],
    ['a map of two sources alone', [TWO], []],
    ['no segment of the result has an original position', [TO_LINE_5, ONE], ['WrongOrder']],
    ['both kinds', [TO_LINE_5, TWO, ONE], [several(1, 2), 'WrongOrder']],
    ['one map, no original positions', [TO_LINE_5], []],
    ['inputs without original positions', [{ mappings: 'A,C' }, { mappings: 'A' }], []],
    ['the example chain, in its order', chain, []],
  ];
  for (const [what, maps, expected] of cases) {
    const received = warningsOf(maps);
    const shape = (w) => (w.code === 'WrongOrder' ? w.code : w);
    assert.deepStrictEqual(received.map(shape), expected, what);
    for (const warning of received.filter((w) => w.code === 'WrongOrder')) {
      assert.strictEqual(warning.input, undefined, what);
      assert.match(warning.message, /are the maps in the wrong order\?/, what);
    }
  }
});

test('onWarning is called before mergeMaps returns, and what it throws comes out of mergeMaps as it is', () => {
  const events = [];
  const map = SourceMap.mergeMaps([TWO, ONE].map(asText), { onWarning: (w) => events.push(w.code) });
  events.push('returned');
  assert.deepStrictEqual(events, ['SeveralSources', 'returned']);
  assert.ok(map instanceof SourceMap);

  const boom = new Error('onWarning threw');
  for (const maps of [[TWO, ONE], [TO_LINE_5, ONE]]) {
    assert.throws(() => SourceMap.mergeMaps(maps.map(asText), { onWarning() { throw boom; } }), (error) => error === boom);
  }
  assert.throws(() => SourceMap.mergeMaps([TWO, ONE].map(asText), { onWarning() { throw 'a string'; } }), (e) => e === 'a string');
  assert.strictEqual(merged(chain), SourceMap.mergeMaps(chain).toString(), 'the next merge works');
});

test('strict: the first warning throws a GenericFailure that carries it', () => {
  const cases = [
    ['several sources', [ONE, TWO, TWO, ONE]],
    ['the wrong order', [TO_LINE_5, ONE]],
    ['several sources before the wrong order', [TO_LINE_5, TWO, ONE]],
  ];
  for (const [what, maps] of cases) {
    const [first] = warningsOf(maps);
    const calls = [];
    for (const options of [{ strict: true }, { strict: true, onWarning: (w) => calls.push(w) }]) {
      assert.throws(() => SourceMap.mergeMaps(maps.map(asText), options), (error) => {
        assert.ok(error instanceof Error, what);
        assert.strictEqual(error.code, 'GenericFailure', what);
        assert.strictEqual(error.message, `${INTERNAL}, ${first.message}`, what);
        assert.deepStrictEqual({ ...error.warning }, first, what);
        return true;
      });
    }
    assert.deepStrictEqual(calls, [], `${what}: the warning throws instead of going to onWarning`);
  }
  assert.strictEqual(merged([ONE, TWO], { strict: true }), merged([ONE, TWO]), 'no warning: the same document');
  assert.strictEqual(merged([TWO, ONE], { strict: false }), merged([TWO, ONE]), 'strict false warns of nothing');
});

// VLQ digits of 2^31, which other readers decode as 0.
const VLQ_2_31 = 'ggggggE';
const LARGE = 'a column or line of 2^31 or more is written as a VLQ that other source map readers decode as another number';

test('a column or line of 2^31 or more in the result warns, naming the input and the position, and strict refuses it', () => {
  const large = (input, line, column, what) => ({
    code: 'LargePosition', input, line, column, message: `input map ${input} gives ${what}: ${LARGE}`,
  });
  const cases = [
    ['a column offset of 2^31', [{ ...ONE, columnOffset: 2 ** 31 }],
      [large(0, 0, 2 ** 31, 'a segment at generated line 0 column 2147483648')]],
    ['a column offset of 2^32 - 1 on a later line', [{ ...ONE, mappings: ';AAAA', columnOffset: 2 ** 32 - 1 }],
      [large(0, 1, 2 ** 32 - 1, 'a segment at generated line 1 column 4294967295')]],
    ['a section at column 2^31 of an index map', [{ sections: [{ offset: { line: 2, column: 2 ** 31 }, map: ONE }] }],
      [large(0, 2, 2 ** 31, 'a segment at generated line 2 column 2147483648')]],
    ['an original column of 2^31 from the last input', [ONE, { ...ONE, mappings: `AAA${VLQ_2_31}` }],
      [large(1, 0, 0, 'the segment at generated line 0 column 0 the original column 2147483648')]],
    ['an original line of 2^31, two segments', [{ ...ONE, mappings: `AA${VLQ_2_31}A,CAAA` }],
      [large(0, 0, 0, 'the segment at generated line 0 column 0 the original line 2147483648 (and 1 more)')]],
    ['a column offset of 2^31 - 1', [{ ...ONE, columnOffset: 2 ** 31 - 1 }], []],
  ];
  for (const [what, maps, expected] of cases) {
    assert.deepStrictEqual(warningsOf(maps), expected, what);
    // The document is the same with and without the check.
    assert.strictEqual(merged(maps, { onWarning() {} }), merged(maps), what);
    if (expected.length === 0) continue;
    assert.throws(() => SourceMap.mergeMaps(maps.map(asText), { strict: true }), (error) => {
      assert.strictEqual(error.code, 'GenericFailure', what);
      assert.strictEqual(error.message, `${INTERNAL}, ${expected[0].message}`, what);
      assert.strictEqual(error.input, expected[0].input, what);
      assert.deepStrictEqual({ ...error.warning }, expected[0], what);
      return true;
    });
  }
});

// Refused before the array is looked at, so also with maps that would fail.
function assertOptionsRefused(options, message, what) {
  assertCallError(() => SourceMap.mergeMaps(chain, options), 'InvalidArg', message, what);
  assertCallError(() => SourceMap.mergeMaps('not an array', options), 'InvalidArg', message, `${what}, no array`);
  assertCallError(() => SourceMap.mergeMaps([1], options), 'InvalidArg', message, `${what}, no text`);
}

test('a value after the texts that is not an object, or is an array, is an extra argument and changes nothing', () => {
  const cases = [['a number', 1], ['a string', 'keepNames'], ['true', true], ['an array', [{ keepNames: 1 }]],
    ['a function', Object.assign(() => {}, { keepNames: 1 })]];
  for (const [what, value] of cases) assert.strictEqual(merged(chain, value), merged(chain), what);
});

test('the options\' keys and values are checked before the maps are read', () => {
  const cases = [
    ['an unknown key', { keepName: true }, 'Unknown option `keepName`'],
    ['an unknown key whose value is undefined', { sourcesRoot: undefined }, 'Unknown option `sourcesRoot`'],
    ['an index as a key', { 0: true }, 'Unknown option `0`'],
    ['an unknown key after a known one', { keepNames: true, names: true }, 'Unknown option `names`'],
    ...['keepNames', 'dropUnreferenced', 'ignoreList', 'strict', 'sourceRoot', 'keepPaths', 'nullContents', 'rangeMappings'].flatMap((key) => [
      [`${key} as 1`, { [key]: 1 }, `Option \`${key}\` must be a boolean`],
      [`${key} as null`, { [key]: null }, `Option \`${key}\` must be a boolean`],
      [`${key} as "true"`, { [key]: 'true' }, `Option \`${key}\` must be a boolean`],
    ]),
    ['file as a number', { file: 1 }, 'Option `file` must be a string'],
    ['file as null', { file: null }, 'Option `file` must be a string'],
    ['file as a String object', { file: new String('a.js') }, 'Option `file` must be a string'],  // eslint-disable-line no-new-wrappers
    ['onWarning as a string', { onWarning: 'console.log' }, 'Option `onWarning` must be a function'],
    ['onWarning as true', { onWarning: true }, 'Option `onWarning` must be a function'],
    // The drop-in's channel: its object is read by the same rules.
    ['remapping as true', { remapping: true }, 'Option `remapping` must be an object'],
    ['remapping without its functions', { remapping: { loader: () => null } },
      'Option `remapping` must hold the function `options` and the array `helpers`'],
    ['remapping with helpers as a string', { remapping: { options: () => 0, helpers: 'flat' } },
      'Option `helpers` must be an object'],
    ['remapping with helpers short of a function', { remapping: { options: () => 0, helpers: [() => []] } },
      'Option `helpers` must hold the drop-in\'s functions'],
    ['remapping with an unknown key', { remapping: { options: () => 0, helpers: [], keepNames: true } },
      'Unknown option `keepNames`'],
  ];
  for (const [what, options, message] of cases) assertOptionsRefused(options, message, what);
  const accepted = [
    ['undefined', undefined], ['null', null], ['an empty object', {}], ['every key undefined', {
      keepNames: undefined, dropUnreferenced: undefined, ignoreList: undefined, strict: undefined,
      file: undefined, onWarning: undefined, sourceRoot: undefined, keepPaths: undefined, nullContents: undefined,
      debugId: undefined, rangeMappings: undefined,
    }],
    ['a key inherited', Object.create({ bogus: true })],
    ['a key that is not enumerable', Object.defineProperty({}, 'bogus', { value: true, enumerable: false })],
    ['a symbol key', { [Symbol('bogus')]: true }],
    ['an object without prototype', Object.assign(Object.create(null), { keepNames: false })],
  ];
  for (const [what, options] of accepted) {
    assert.strictEqual(merged(chain, options), merged(chain), what);
  }
  const boom = new Error('getter threw');
  const throwing = Object.defineProperty({}, 'keepNames', { enumerable: true, get() { throw boom; } });
  assert.throws(() => SourceMap.mergeMaps(chain, throwing), (error) => error === boom);
});

test('without options, with {} and with every option off, each document is the same', () => {
  const chains = [
    ['the small chain', chain],
    ['a map of two sources', [twoSourcesMap]],
    ['two steps with unused entries', [LATER, EARLIER]],
    ['three steps with names', THREE],
    ['ignore lists in the inputs', [{ ...MIN, ignoreList: [0] }, LOWERED, { ...BUNDLE, x_google_ignoreList: [1] }]],
    ['an input with offsets', [{ ...LATER, lineOffset: 1, columnOffset: 2 }, EARLIER]],
    ['a warning\'s case', [TWO, ONE]],
  ];
  const off = { keepNames: false, dropUnreferenced: false, ignoreList: false, strict: false };
  for (const [what, maps] of chains) {
    const plain = SourceMap.mergeMaps(maps.map(asText)).toString();
    assert.ok(plain.endsWith('"file":null}'), what);
    const ways = [undefined, null, {}, off, { ...off, file: undefined, onWarning: undefined }, { onWarning: () => {} }];
    for (const options of ways) {
      assert.strictEqual(merged(maps, options), plain, `${what}, ${JSON.stringify(options)}`);
    }
  }
});

test('an error that one input causes names it, and a malformed mappings text says why and where', () => {
  const bad = (mappings) => JSON.stringify({ version: 3, sources: ['a.js'], names: ['x'], mappings });
  const good = asText(ONE);
  // offset: the byte that is no digit, or just past the value refused.
  const mappingsCases = [
    ['an invalid character', [bad('AAAA;AA!A')], 0, { reason: 'VlqInvalidDigit', offset: 7, line: 1 }],
    ['a negative source index', [good, bad('AAAA;ADAA')], 1, { reason: 'NegativeValue', offset: 7, line: 1 }],
    ['a negative column', [good, good, bad('AAAA;D')], 2, { reason: 'NegativeValue', offset: 6, line: 1 }],
    ['a text that ends inside a number', [bad('AAAA,AAAg'), good], 0, { reason: 'VlqUnexpectedEnd', offset: 9, line: 0 }],
    ['a text that ends inside a segment', [bad(';;AAAA,AA')], 0, { reason: 'VlqUnexpectedEnd', offset: 9, line: 2 }],
    ['a number of fourteen digits', [bad('AAAA;gggggggggggggA')], 0, { reason: 'VlqOverflow', offset: 18, line: 1 }],
    ['a column beyond 2^32 - 1', [bad('AAAA;AggggggIAA')], 0, { reason: 'ValueTooLarge', offset: 13, line: 1 }],
    ['a source index beyond the sources', [good, bad('AAAA;ACAA')], 1, { reason: 'SourceIndexOutOfRange', offset: 9, line: 1 }],
    ['a name index beyond the names', [bad('AAAA;AAAAC'), good], 0, { reason: 'NameIndexOutOfRange', offset: 10, line: 1 }],
    ['a line before any line offset moves it', [JSON.stringify({ ...JSON.parse(bad('AAAA;AA!A')), lineOffset: 5, columnOffset: 3 })],
      0, { reason: 'VlqInvalidDigit', offset: 7, line: 1 }],
    ['the array form', [good, JSON.stringify(['AAAA;AA!A', ['a.js'], [], [], 5, 3])], 1,
      { reason: 'VlqInvalidDigit', offset: 7, line: 1 }],
  ];
  for (const [what, texts, input, detail] of mappingsCases) {
    for (const options of [undefined, { keepNames: true, dropUnreferenced: true, ignoreList: true }]) {
      assert.throws(() => SourceMap.mergeMaps(texts, options), (error) => {
        assert.strictEqual(error.code, 'GenericFailure', what);
        assert.strictEqual(error.message, INTERNAL, `${what}: the message stays as it is`);
        assert.strictEqual(error.input, input, what);
        assert.deepStrictEqual({ ...error.detail }, detail, what);
        return true;
      });
    }
  }
  const otherCases = [
    ['an element that is not a string', [good, good, 5], 'StringExpected', 2,
      'Element 2 of the array is a number, not a string: mergeMaps takes the JSON text of each map'],
    ['a hole', [good, , good], 'StringExpected', 1,  // eslint-disable-line no-sparse-arrays
      'Element 1 of the array is undefined, not a string: mergeMaps takes the JSON text of each map'],
    ['a text that is not JSON', [good, '{"mappings":'], 'GenericFailure', 1, null],
    ['a map without mappings', ['{"version":3}', good], 'GenericFailure', 0, null],
  ];
  for (const [what, texts, code, input, message] of otherCases) {
    assert.throws(() => SourceMap.mergeMaps(texts), (error) => {
      assert.strictEqual(error.code, code, what);
      if (message !== null) assert.strictEqual(error.message, message, what);
      else assert.ok(error.message.startsWith(`${INTERNAL}, input map ${input}: `), `${what}: ${error.message}`);
      assert.strictEqual(error.input, input, what);
      assert.strictEqual(error.detail, undefined, what);
      return true;
    });
  }
  assert.throws(() => SourceMap.mergeMaps([good], { bogus: 1 }), (error) => error.input === undefined, 'an option names no input');
});

test('an element or a text that is no map says what it is and what to pass instead', () => {
  const good = asText(ONE);
  const read = `${INTERNAL}, input map 1: `;
  const cases = [
    ['a Buffer', Buffer.from(good), 'StringExpected',
      'Element 1 of the array is a Buffer or typed array, not a string: pass the map\'s text, as readFileSync(file, \'utf8\') or '
        + 'new TextDecoder().decode(bytes) gives it'],
    ['a Uint8Array', new TextEncoder().encode(good), 'StringExpected', /^Element 1 of the array is a Buffer or typed array, not a string/],
    ['an ArrayBuffer', new ArrayBuffer(4), 'StringExpected', /^Element 1 of the array is an ArrayBuffer, not a string/],
    ['a parsed map', ONE, 'StringExpected',
      'Element 1 of the array is an object, not a string: pass the map\'s JSON text, JSON.stringify(map), or merge parsed '
        + 'maps with vornik-sourcemap/remapping'],
    ['a file name', 'dist/app.js.map', 'GenericFailure', `${read}expected a JSON value at line 1 column 1 (did you pass a `
      + 'file name? mergeMaps takes the maps\' JSON texts: readFileSync(file, \'utf8\'))'],
    ['JavaScript', '"use strict";\nexports.a = 1;\n//# sourceMappingURL=a.js.map\n', 'GenericFailure',
      `${read}invalid type: string "use strict", expected a source map, a JSON object at line 1 column 1 (this looks like `
        + 'JavaScript, not its map: `vornik-sourcemap chain <file>` and mergeFromFile of vornik-sourcemap/files follow '
        + 'its sourceMappingURL to its map)'],
    ['minified JavaScript', '!function(){}();', 'GenericFailure', /^.*\(this looks like JavaScript, not its map: /],
    ['a JSON number', '5', 'GenericFailure', `${read}invalid type: integer \`5\`, expected a source map, a JSON object at line 1 column 1`],
    ['an array of one', '["AAAA"]', 'GenericFailure', `${read}invalid length 1, expected a map array of 6 elements, `
      + '[mappings, sources, sourcesContent, names, lineOffset, columnOffset] at line 1 column 8'],
    ['a broken map, told by the reader alone', '{"mappings": AAAA}', 'GenericFailure', /^[^(]*$/],
  ];
  for (const [what, element, code, message] of cases) {
    assert.throws(() => SourceMap.mergeMaps([good, element]), (error) => {
      assert.strictEqual(error.code, code, what);
      assert.strictEqual(error.input, 1, what);
      if (typeof message === 'string') assert.strictEqual(error.message, message, what);
      else assert.match(error.message, message, what);
      assert.doesNotMatch(error.message, /VlqMap/, what);
      return true;
    });
  }
});

test('a worker thread merging with options gets what the main thread gets', async () => {
  const jobs = [
    { maps: [LATER, EARLIER], options: { keepNames: true, dropUnreferenced: true } },
    { maps: [MIN, { ...LOWERED, ignoreList: [0] }, BUNDLE], options: { ignoreList: true, file: 'min.js' } },
    { maps: [TO_LINE_5, TWO, ONE], options: {} },
  ].map(({ maps, options }) => ({ texts: maps.map(asText), options }));
  const local = jobs.map(({ texts, options }) => {
    const warnings = [];
    const document = SourceMap.mergeMaps(texts, { ...options, onWarning: (w) => warnings.push({ ...w }) }).toString();
    let strict = null;
    try {
      SourceMap.mergeMaps(texts, { ...options, strict: true });
    } catch (error) {
      strict = { code: error.code, message: error.message, warning: { ...error.warning } };
    }
    return { document, warnings, strict };
  });
  const results = await workerResult(`
    const { parentPort, workerData } = require('node:worker_threads');
    const { SourceMap } = require(workerData.root);
    parentPort.postMessage(workerData.jobs.map(({ texts, options }) => {
      const warnings = [];
      const document = SourceMap.mergeMaps(texts, { ...options, onWarning: (w) => warnings.push({ ...w }) }).toString();
      let strict = null;
      try {
        SourceMap.mergeMaps(texts, { ...options, strict: true });
      } catch (error) {
        strict = { code: error.code, message: error.message, warning: { ...error.warning } };
      }
      return { document, warnings, strict };
    }));
  `, { jobs });
  assert.deepStrictEqual(results, local);
  assert.strictEqual(local[2].warnings.length, 2);
  assert.notStrictEqual(local[2].strict, null);
});
