'use strict';
// The options that follow ECMA-426 and its proposals where the plain merge
// reads past their fields: sourceRoot, keepPaths, nullContents, debugId and
// rangeMappings. Each with a table of cases written from the standard's
// text, the public conformance cases that apply (tc39/source-map-tests,
// BSD licence: the maps are written here after them), the documents without
// the options, and a worker thread.
const test = require('node:test');
const assert = require('node:assert');
const { SourceMap } = require('./support/maps');
const { workerResult } = require('./support/worker');
const { encodeMappings } = require('../../lib/vlq');
const { segmentRows } = require('../tools/segments');
const { rangeMap, lookup, encodeRangeMappings } = require('../tools/range_lookup');

const INTERNAL = '[Vornik-SourceMap] Internal SourceMap Error';
const UUID = '85314830-023f-4cf1-a267-535f4e37bb17';
const asText = (map) => (typeof map === 'string' ? map : JSON.stringify(map));
// The document of a merge, which a copy made through an external gives too
// (with what the options put beside the map).
function text(maps, options) {
  const map = SourceMap.mergeMaps(maps.map(asText), options);
  const document = map.toString();
  assert.strictEqual(SourceMap.newFromExternalSourcemap(map.toExternalSourcemap()).toString(), document, 'the copy');
  return document;
}
const merged = (maps, options) => JSON.parse(text(maps, options));

// A map of one segment for each source, segment i at column 2i from line i.
function mapOf(sources, extra = {}) {
  return { version: 3, names: [], sources, mappings: encodeMappings([sources.map((_, i) => [2 * i, i, i, 0])]), ...extra };
}

test('sourceRoot: a map\'s root is joined to its sources as ECMA-426 joins them, before the other rules', () => {
  // [what, root, source, stored, stored with keepPaths]
  const cases = [
    ['a root without a final "/" gets one', 'src', 'a.ts', 'src/a.ts', 'src/a.ts'],
    ['a root with one keeps it', 'src/', 'a.ts', 'src/a.ts', 'src/a.ts'],
    ['an empty root adds nothing', '', 'a.ts', 'a.ts', 'a.ts'],
    ['a null root adds nothing', null, 'a.ts', 'a.ts', 'a.ts'],
    ['an absolute root: the result is absolute', '/home/u/app', 'a.ts', 'home/u/app/a.ts', '/home/u/app/a.ts'],
    ['a URL root', 'webpack://app/', './src/a.ts', 'webpack://app/./src/a.ts', 'webpack://app/src/a.ts'],
    ['a file URL root', 'file:///tmp/', 'theme.scss', 'tmp/theme.scss', 'file:///tmp/theme.scss'],
    ['".." in the source stays for a relative root', 'lib', '../a.ts', 'lib/../a.ts', 'lib/../a.ts'],
    ['the conformance case source-root-resolution', 'theroot', 'basic-mapping-original.js', 'theroot/basic-mapping-original.js',
      'theroot/basic-mapping-original.js'],
  ];
  for (const [what, root, source, stored, kept] of cases) {
    const map = mapOf([source], { sourceRoot: root });
    assert.deepStrictEqual(merged([map], { sourceRoot: true }).sources, [stored], what);
    assert.deepStrictEqual(merged([map], { sourceRoot: true, keepPaths: true }).sources, [kept], `${what}, keepPaths`);
    assert.strictEqual(text([map], { sourceRoot: false }), text([mapOf([source])]), `${what}: without the option`);
  }
  // A null source stays null (with nullContents) or empty, whatever the root.
  const nulls = mapOf(['a.ts', null], { sourceRoot: 'src' });
  assert.deepStrictEqual(merged([nulls], { sourceRoot: true, nullContents: true }).sources, ['src/a.ts', null]);
  assert.deepStrictEqual(merged([nulls], { sourceRoot: true }).sources, ['src/a.ts', '']);
  // Each map of a chain and each section of an index map has its own root.
  const chain = [mapOf(['mid.js'], { sourceRoot: 'dist' }), mapOf(['a.ts'], { sourceRoot: 'src' })];
  assert.deepStrictEqual(merged(chain, { sourceRoot: true }).sources, ['dist/mid.js', 'src/a.ts']);
  const indexMap = {
    version: 3, sections: [
      { offset: { line: 0, column: 0 }, map: mapOf(['a.ts'], { sourceRoot: 'one' }) },
      { offset: { line: 1, column: 0 }, map: mapOf(['a.ts'], { sourceRoot: 'two' }) },
    ],
  };
  assert.deepStrictEqual(merged([indexMap], { sourceRoot: true }).sources, ['one/a.ts', 'two/a.ts']);
  // A section's map inherits nothing of the index map (ECMA-426): its root is not the sections'.
  assert.deepStrictEqual(merged([{ ...indexMap, sourceRoot: 'top' }], { sourceRoot: true }).sources, ['one/a.ts', 'two/a.ts']);
  // An ignore list names the sources with their root.
  const ignoring = merged([mapOf(['a.ts', 'b.ts'], { sourceRoot: 'src', ignoreList: [1] })], { sourceRoot: true, ignoreList: true });
  assert.deepStrictEqual(ignoring.ignoreList.map((i) => ignoring.sources[i]), ['src/b.ts']);
  // A root that is no string is refused with the option only.
  assert.throws(() => merged([mapOf(['a.ts'], { sourceRoot: 5 })], { sourceRoot: true }), (error) => {
    assert.strictEqual(error.code, 'GenericFailure');
    assert.match(error.message, /^\[Vornik-SourceMap\] Internal SourceMap Error, input map 0: invalid type: integer `5`, expected a string at line 1 column \d+$/);
    return true;
  });
  assert.doesNotThrow(() => merged([mapOf(['a.ts'], { sourceRoot: 5 })]));
});

test('keepPaths: sources stay as the maps give them, a URL resolved as a URL', () => {
  // [what, source, stored, stored without the option]
  const cases = [
    ['an absolute path keeps its "/"', '/home/u/app/src/a.ts', '/home/u/app/src/a.ts', 'home/u/app/src/a.ts'],
    ['its "." and ".." go as a URL\'s', '/home/u/./x/../a.ts', '/home/u/a.ts', 'home/u/x/../a.ts'],
    ['a file URL stays one (sass)', 'file:///tmp/app/theme.scss', 'file:///tmp/app/theme.scss', 'tmp/app/theme.scss'],
    ['a URL keeps its scheme and host, its dot segments removed', 'webpack://app/./src/../lib/a.js', 'webpack://app/lib/a.js',
      'webpack://app/./src/../lib/a.js'],
    ['a URL with a query', 'http://h/./a.js?v=1', 'http://h/a.js?v=1', 'http://h/./a.js?v=1'],
    ['a drive path', 'C:\\src\\a.ts', 'C:/src/a.ts', 'C:/src/a.ts'],
    ['a relative path as before', './src//a.ts', 'src/a.ts', 'src/a.ts'],
    ['".." of a relative path stays', '../lib/a.ts', '../lib/a.ts', '../lib/a.ts'],
  ];
  for (const [what, source, kept, plain] of cases) {
    assert.deepStrictEqual(merged([mapOf([source])], { keepPaths: true }).sources, [kept], what);
    assert.deepStrictEqual(merged([mapOf([source])]).sources, [plain], `${what}, without the option`);
  }
  // An ignore list names the sources in their kept form.
  const ignoring = merged([mapOf(['/abs/a.ts', 'b.ts'], { ignoreList: [0] })], { keepPaths: true, ignoreList: true });
  assert.deepStrictEqual(ignoring.ignoreList.map((i) => ignoring.sources[i]), ['/abs/a.ts']);
  // "/a.js" and "a.js" are two sources when paths are kept.
  assert.deepStrictEqual(merged([mapOf(['/a.js', 'a.js', './a.js'])], { keepPaths: true }).sources, ['/a.js', 'a.js']);
  assert.deepStrictEqual(merged([mapOf(['/a.js', 'a.js', './a.js'])]).sources, ['a.js']);
  // Through a chain, and in a tree resolved against the importer in its kept form.
  const chain = [mapOf(['/dist/mid.js']), mapOf(['file:///proj/src/a.ts'])];
  assert.deepStrictEqual(merged(chain, { keepPaths: true }).sources, ['/dist/mid.js', 'file:///proj/src/a.ts']);
  const trees = [
    ['the issue\'s URL', 'webpack://app/./src/a.js', '../b.ts', 'webpack://app/b.ts', 'webpack://app/b.ts'],
    ['an absolute importer', '/proj/tsc/a.js', '../src/a.ts', '/proj/src/a.ts', 'proj/src/a.ts'],
    ['a file URL importer', 'file:///proj/tsc/a.js', '../src/a.ts', 'file:///proj/src/a.ts', 'proj/src/a.ts'],
  ];
  for (const [what, importer, source, kept, plain] of trees) {
    for (const [keepPaths, expected] of [[true, kept], [false, plain]]) {
      const offered = [];
      const load = (p, { depth }) => {
        offered.push(p);
        return depth === 0 ? asText(mapOf([source])) : null;
      };
      const document = merged([mapOf([importer])], { load, keepPaths });
      assert.strictEqual(offered[1], expected, `${what}, keepPaths ${keepPaths}: offered`);
      assert.ok(document.sources.includes(expected), `${what}, keepPaths ${keepPaths}: ${document.sources}`);
    }
  }
});

test('nullContents: sourcesContent has an entry per source, null where none is known; a null source stays null', () => {
  // [what, maps, sources, sourcesContent, sourcesContent without the option]
  const cases = [
    ['contents shorter than the sources are padded with null', [mapOf(['a.ts', 'b.ts', 'c.ts'], { sourcesContent: ['A'] })],
      ['a.ts', 'b.ts', 'c.ts'], ['A', null, null], ['A']],
    ['a null content stays null, an empty one empty', [mapOf(['a.ts', 'b.ts', 'c.ts'], { sourcesContent: [null, '', 'C'] })],
      ['a.ts', 'b.ts', 'c.ts'], [null, '', 'C'], ['', '', 'C']],
    ['no contents at all', [mapOf(['a.ts'])], ['a.ts'], [null], []],
    ['null sources (the conformance case valid-mapping-null-sources), each its own', [mapOf([null, 'a.ts', null])],
      [null, 'a.ts', null], [null, null, null], []],
    ['a content that a later map knows stays when the earlier map\'s is null',
      [mapOf(['mid.js', 'a.ts'], { sourcesContent: ['M', 'A'] }), mapOf(['a.ts'], { sourcesContent: [null] })],
      ['mid.js', 'a.ts'], ['M', 'A'], ['M', '']],
    ['an earlier map\'s content replaces a later one\'s',
      [mapOf(['mid.js'], { sourcesContent: ['M'] }), mapOf(['a.ts', 'mid.js'], { sourcesContent: ['A', 'm'] })],
      ['mid.js', 'a.ts'], ['m', 'A'], ['m', 'A']],
  ];
  for (const [what, maps, sources, contents, plain] of cases) {
    const document = merged(maps, { nullContents: true });
    assert.deepStrictEqual(document.sources, sources, what);
    assert.deepStrictEqual(document.sourcesContent, contents, what);
    assert.deepStrictEqual(merged(maps).sourcesContent, plain, `${what}, without the option`);
  }
  // With dropUnreferenced, the entries of the sources kept, one each.
  const chain = [mapOf(['mid.js'], { sourcesContent: ['M'] }), mapOf(['a.ts', 'b.ts'], { sourcesContent: [null, 'B'] })];
  const dropped = merged(chain, { nullContents: true, dropUnreferenced: true });
  assert.deepStrictEqual([dropped.sources, dropped.sourcesContent], [['a.ts'], [null]]);
  // An index map's sections, and a long chain, which is chained in rounds without the option.
  const indexMap = {
    version: 3, sections: [
      { offset: { line: 0, column: 0 }, map: mapOf(['a.ts'], { sourcesContent: ['A'] }) },
      { offset: { line: 1, column: 0 }, map: mapOf(['b.ts', null]) },
    ],
  };
  assert.deepStrictEqual(merged([indexMap], { nullContents: true }).sourcesContent, ['A', null, null]);
  const steps = Array.from({ length: 40 }, (_, i) => mapOf([`step${i}.js`], i % 3 === 0 ? { sourcesContent: [`s${i}`] } : {}));
  const long = merged(steps, { nullContents: true });
  assert.strictEqual(long.sourcesContent.length, long.sources.length);
  long.sources.forEach((source, i) => {
    const step = Number(source.slice(4, -3));
    assert.strictEqual(long.sourcesContent[i], step % 3 === 0 ? `s${step}` : null, source);
  });
});

test('debugId: element 0\'s is carried, or the one given; written after "file", before "ignoreList"', () => {
  const other = 'a1b2c3d4-0000-4000-8000-00000000000f';
  const last = mapOf(['mid.js'], { debugId: UUID, ignoreList: [0] });
  const first = mapOf(['a.ts'], { debugId: other });
  // [what, maps, options, the document's end]
  const cases = [
    ['true carries element 0\'s', [last, first], { debugId: true }, `"file":null,"debugId":"${UUID}"}`],
    ['and with file and ignoreList', [last, first], { debugId: true, file: 'out.js', ignoreList: true },
      `"file":"out.js","debugId":"${UUID}","ignoreList":[0,1]}`],
    ['element 0 without one: none, whatever the others hold', [mapOf(['mid.js']), first], { debugId: true }, '"file":null}'],
    ['a UUID given replaces element 0\'s', [last, first], { debugId: other }, `"file":null,"debugId":"${other}"}`],
    ['in capitals, as it is given', [last], { debugId: other.toUpperCase() }, `"file":null,"debugId":"${other.toUpperCase()}"}`],
    ['false: none', [last, first], { debugId: false }, '"file":null}'],
    ['an index map\'s own', [{ version: 3, debugId: UUID, sections: [{ offset: { line: 0, column: 0 }, map: mapOf(['a.ts']) }] }],
      { debugId: true }, `"file":null,"debugId":"${UUID}"}`],
    ['element 0\'s as it is, null none', [mapOf(['mid.js'], { debugId: null })], { debugId: true }, '"file":null}'],
  ];
  for (const [what, maps, options, end] of cases) {
    const document = text(maps, options);
    assert.ok(document.endsWith(end), `${what}: ${document.slice(-90)}`);
  }
  // Refused: anything but true, false and a UUID of 8-4-4-4-12 hexadecimal digits.
  const message = 'Option `debugId` must be true, false or a UUID (such as 85314830-023f-4cf1-a267-535f4e37bb17)';
  for (const value of ['', 'x', UUID.slice(1), `${UUID}0`, UUID.replace(/-/g, '_'), UUID.replace('a', 'g'), ` ${UUID.slice(1)}`,
    `{${UUID.slice(2)}}`, 1, null, {}, [UUID]]) {
    assert.throws(() => SourceMap.mergeMaps([asText(last)], { debugId: value }), (error) => {
      assert.strictEqual(error.code, 'InvalidArg', JSON.stringify(value));
      assert.strictEqual(error.message, message, JSON.stringify(value));
      return true;
    });
  }
  // Element 0's debugId that is no string is refused with the option only.
  assert.throws(() => text([mapOf(['a.ts'], { debugId: 7 })], { debugId: true }), /input map 0: invalid type: integer `7`, expected a string/);
  assert.doesNotThrow(() => text([mapOf(['a.ts'], { debugId: 7 })]));
  assert.doesNotThrow(() => text([mapOf(['a.ts']), mapOf(['b.ts'], { debugId: 7 })], { debugId: true }), 'only element 0 is read');
});

// The range mappings proposal's conformance cases
// (range-mappings-proposal-tests.json), on maps written after their
// descriptions where the case's own map is not at hand: [name, map, the
// positions checked as [generated line, column, original line, column]].
const RANGE_CASES = [
  ['rangeMappingsSimple', { mappings: ';CAAA', rangeMappings: ';A' }, [[1, 1, 0, 0], [1, 2, 0, 1], [1, 3, 0, 2]]],
  ['rangeMappingsNewline', { mappings: 'CAAA', rangeMappings: 'A' }, [[0, 1, 0, 0], [0, 7, 0, 6], [1, 0, 1, 0], [1, 2, 1, 2]]],
  ['rangeMappingsNewlineNonZeroColumn', { mappings: 'CAAG', rangeMappings: 'A' },
    [[0, 1, 0, 3], [0, 4, 0, 6], [1, 0, 1, 0], [1, 2, 1, 2]]],
  ['rangeMappingsMultipleMappings', {
    mappings: encodeMappings([[], [[1, 0, 0, 0], [15, 0, 0, 16], [35, 0, 0, 35], [36, 0, 0, 38]]]),
    rangeMappings: encodeRangeMappings([[], [0, 1, 3]]),
  }, [[1, 1, 0, 0], [1, 2, 0, 1], [1, 16, 0, 17], [1, 18, 0, 19], [1, 30, 0, 31], [1, 34, 0, 35], [1, 35, 0, 35],
    [1, 36, 0, 38]]],
  // The range at column 197 is segment 34 of the text, after 32 segments
  // further on the line: a distance of 33, a number of two digits.
  ['rangeMappingsVLQContinuationBit', {
    mappings: encodeMappings([[[0, 0, 0, 0], [2, 0, 0, 1], ...Array.from({ length: 32 }, (_, i) => [300 + i, 0, 0, 300 + i]),
      [197, 0, 0, 197]]]),
    rangeMappings: encodeRangeMappings([[0, 1, 34]]),
  }, [[0, 0, 0, 0], [0, 1, 0, 1], [0, 3, 0, 2], [0, 196, 0, 195], [0, 199, 0, 199]]],
  ['rangeMappingsEmpty', { mappings: 'AAAA', rangeMappings: '' }, [[0, 0, 0, 0], [0, 5, 0, 0]]],
  ['rangeMappingsExtraLinesInRangeMappings', { mappings: 'AAAA', rangeMappings: 'A;;;' }, [[0, 5, 0, 5], [2, 1, 2, 1]]],
  ['rangeMappingsNonFullLineCoverage', { mappings: 'AAAA;AACA;AACA', rangeMappings: ';A' }, [[0, 3, 0, 0], [1, 3, 1, 3], [2, 3, 2, 0]]],
];
const rangeMapOf = (map) => ({ version: 3, names: [], sources: ['original.js'], ...map });
const positionAt = (document, line, column) => {
  const found = lookup(rangeMap(document), line, column);
  return found === null ? null : [found.line, found.column];
};

test('rangeMappings: the proposal\'s conformance cases give their positions once merged, alone and under a map of every column', () => {
  const every = (lines, columns) => ({
    version: 3, names: [], sources: ['mid.js'],
    mappings: encodeMappings(Array.from({ length: lines }, (_, l) => Array.from({ length: columns }, (_, c) => [c, 0, l, c]))),
  });
  for (const [name, map, positions] of RANGE_CASES) {
    const alone = merged([rangeMapOf(map)], { rangeMappings: true });
    const under = merged([every(4, 210), rangeMapOf(map)], { rangeMappings: true });
    assert.strictEqual(under.rangeMappings, undefined, `${name}: the segments of the map above are plain`);
    for (const [line, column, originalLine, originalColumn] of positions) {
      const label = `${name} at ${line}:${column}`;
      assert.deepStrictEqual(positionAt(alone, line, column), [originalLine, originalColumn], `${label}, alone`);
      assert.deepStrictEqual(positionAt(under, line, column), [originalLine, originalColumn], `${label}, under a map of every column`);
    }
    for (let line = 0; line < 4; line++) {
      for (let column = 0; column < 210; column++) {
        assert.deepStrictEqual(positionAt(under, line, column), positionAt(rangeMapOf(map), line, column), `${name} at ${line}:${column}`);
      }
    }
    // Alone, the document holds the map's own segments, sorted.
    const sorted = (rows) => rows.sort((a, b) => a[0] - b[0] || a[1] - b[1]);
    assert.deepStrictEqual(segmentRows(alone), sorted(segmentRows(rangeMapOf(map))), name);
  }
  const { mappings, rangeMappings } = merged([rangeMapOf({ mappings: 'AAAA,CAAC;;AACA', rangeMappings: 'B;;A' })], { rangeMappings: true });
  assert.deepStrictEqual([mappings, rangeMappings], ['AAAA,CAAC;;AACA', 'B;;A'], 'written as read');
});

test('rangeMappings: the range segments of an index map\'s sections stay ranges where the sections place them', () => {
  // [case, the section's offset line and column]
  const placed = [[RANGE_CASES[0], 0, 0], [RANGE_CASES[2], 3, 4]];
  const indexMap = {
    version: 3, sections: placed.map(([[, map], line, column]) => ({ offset: { line, column }, map: rangeMapOf(map) })),
  };
  const document = merged([indexMap], { rangeMappings: true });
  assert.ok(typeof document.rangeMappings === 'string', 'the result has range segments');
  for (const [[name, , positions], offsetLine, offsetColumn] of placed) {
    for (const [line, column, originalLine, originalColumn] of positions) {
      const at = [offsetLine + line, (line === 0 ? offsetColumn : 0) + column];
      assert.deepStrictEqual(positionAt(document, ...at), [originalLine, originalColumn], `${name} at ${at.join(':')}`);
    }
  }
});

test('rangeMappings that name no range segment are refused, with the option only', () => {
  // The proposal's invalid cases, by their descriptions.
  const cases = [
    ['rangeMappingsWrongType1', { rangeMappings: 5 }, /invalid type: integer `5`, expected a string at line 1/],
    ['rangeMappingsWrongType2', { rangeMappings: ['A'] }, /invalid type: sequence, expected a string at line 1/],
    ['rangeMappingsWrongType3', { rangeMappings: { 0: 'A' } }, /invalid type: map, expected a string at line 1/],
    ['rangeMappingsInvalidBase64Char1', { rangeMappings: 'A!' }, /rangeMappings: a byte that is no Base64 digit \(its line 0, byte 1\)$/],
    ['rangeMappingsInvalidBase64Char2', { rangeMappings: 'A,B' }, /rangeMappings: a byte that is no Base64 digit \(its line 0, byte 1\)$/],
    ['rangeMappingsInvalidVLQZero', { rangeMappings: 'AA' }, /rangeMappings: a distance of 0 names the segment before again/],
    ['rangeMappingsInvalidMappingForRange', { mappings: 'A,CAAA', rangeMappings: 'A' }, /segment 0 is named, which has no original position/],
    ['rangeMappingsOutOfRange', { rangeMappings: 'C' }, /rangeMappings: segment 2 is named, and the line has 2/],
    ['rangeMappingsOutOfRange2', { rangeMappings: 'A;A' }, /rangeMappings: segment 0 is named, and the line has 0/],
    ['rangeMappingsOutOfRange3', { rangeMappings: 'ggggggE' }, /rangeMappings: a number of 2\^32 or more/],
  ];
  for (const [name, extra, message] of cases) {
    const map = rangeMapOf({ mappings: 'AAAA,CAAC', ...extra });
    assert.throws(() => text([map], { rangeMappings: true }), (error) => {
      assert.strictEqual(error.code, 'GenericFailure', name);
      assert.strictEqual(error.input, 0, name);
      assert.ok(error.message.startsWith(`${INTERNAL}, `), `${name}: ${error.message}`);
      assert.match(error.message, message, name);
      return true;
    });
    assert.doesNotThrow(() => text([map]), `${name}: read past without the option`);
  }
});

// A three-step chain of magic-string edits written with range mappings
// (`hires: 'experimental-range'`): types dropped from TypeScript-like code,
// a banner and a rename, a wrapper that indents every line; then the same
// under terser, whose map is plain.
async function magicChain() {
  const { default: MagicString } = await import('magic-string');
  const steps = [];
  let code = `export function total(items: Item[], rate: number): number {
  let sum: number = 0;
  for (const item of items) sum += item.cents * item.count;
  return Math.round(sum * (1 + rate / 100));
}
export const label = (cents: number): string => \`\${(cents / 100).toFixed(2)} EUR\`;
`;
  const edit = (file, change) => {
    const s = new MagicString(code);
    change(s);
    const map = s.generateMap({ hires: 'experimental-range', source: file, includeContent: true });
    steps.unshift({ ...JSON.parse(map.toString()), file: `${file}.out` });
    code = s.toString();
  };
  edit('cart.ts', (s) => {
    for (const match of code.matchAll(/: (Item\[\]|number|string)/g)) s.remove(match.index, match.index + match[0].length);
  });
  edit('cart.1.js', (s) => {
    s.prepend('/* cart */\n');
    for (const match of code.matchAll(/\bsum\b/g)) s.overwrite(match.index, match.index + 3, 'total_');
  });
  edit('cart.2.js', (s) => {
    s.indent('  ');
    s.prepend('(function () {\n').append('})();\n');
  });
  return { code, steps };
}

test('rangeMappings through a three-step magic-string chain give what a range-aware lookup through the three maps gives', async () => {
  const { code, steps } = await magicChain();
  assert.ok(steps.every((map) => typeof map.rangeMappings === 'string' && map.rangeMappings.length > 0), 'magic-string wrote ranges');
  const terser = require('terser');
  const minified = await terser.minify(code, { sourceMap: { asObject: true }, mangle: false, compress: false });
  const chains = [['the three steps', steps, code], ['under terser', [minified.map, ...steps], minified.code]];
  for (const [what, maps, output] of chains) {
    const document = merged(maps, { rangeMappings: true });
    const prepared = maps.map(rangeMap);
    const ours = rangeMap(document);
    const lines = output.split('\n');
    let mapped = 0;
    lines.forEach((lineText, line) => {
      for (let column = 0; column <= lineText.length; column++) {
        let expected = { line, column };
        for (const map of prepared) {
          expected = expected && lookup(map, expected.line, expected.column);
        }
        const found = lookup(ours, line, column);
        const shape = (p) => (p === null ? null : [p.source, p.line, p.column]);
        assert.deepStrictEqual(shape(found), shape(expected), `${what} at ${line}:${column}`);
        if (found) mapped++;
      }
    });
    assert.ok(mapped > output.length / 2, `${what}: ${mapped} positions mapped`);
  }
  // The source text at a position of the output is the original's at the position the result gives.
  const original = steps.at(-1).sourcesContent[0].split('\n');
  const document = merged(steps, { rangeMappings: true });
  const found = lookup(rangeMap(document), code.split('\n').findIndex((l) => l.includes('Math.round')), code.split('\n')
    .find((l) => l.includes('Math.round')).indexOf('Math.round'));
  assert.strictEqual(original[found.line].slice(found.column, found.column + 10), 'Math.round');
});

test('scopes: a map that carries them is read as any other, with every option, and the field is dropped', () => {
  const scoped = mapOf(['a.ts'], { scopes: 'BCCAQ,BHAAAC,BCCaC,CDC,CCA,CCY,EDBAA,EGAC,ECvBC,FW,FJ,FI', x_extra: { scopes: [1] } });
  const all = { sourceRoot: true, keepPaths: true, nullContents: true, debugId: true, rangeMappings: true, ignoreList: true };
  for (const options of [undefined, all]) {
    const document = text([scoped], options);
    assert.ok(!document.includes('scopes'), document);
    assert.deepStrictEqual(segmentRows(document), segmentRows(mapOf(['a.ts'])));
  }
});

test('a map carrying every one of these fields gives, without the options, exactly today\'s document', () => {
  const plain = [
    mapOf(['mid.js', 'b.ts'], { sourcesContent: ['M'] }),
    mapOf(['a.ts', null, '/abs/c.ts', 'webpack://app/./d.ts'], { sourcesContent: [null, 'N'] }),
  ];
  const full = [
    { ...plain[0], sourceRoot: 'dist', debugId: UUID, rangeMappings: 'A', scopes: 'A' },
    { ...plain[1], sourceRoot: 'src', debugId: UUID, rangeMappings: 'B' },
  ];
  const expected = text(plain);
  const off = { sourceRoot: false, keepPaths: false, nullContents: false, debugId: false, rangeMappings: false };
  for (const options of [undefined, {}, off, { keepNames: true }]) {
    const label = JSON.stringify(options);
    assert.strictEqual(text(full, options), options?.keepNames ? text(plain, options) : expected, label);
  }
  assert.strictEqual(text([full[1]]), text([plain[1]]), 'alone');
  // With each option on, the document differs: each is read.
  for (const key of Object.keys(off)) assert.notStrictEqual(text([full[1]], { [key]: true }), text([plain[1]]), key);
});

test('a worker thread merging with these options gets what the main thread gets', async () => {
  const jobs = [
    { maps: [mapOf(['mid.js'], { debugId: UUID }), mapOf(['/a.ts', null], { sourceRoot: 'src' })],
      options: { sourceRoot: true, keepPaths: true, nullContents: true, debugId: true } },
    { maps: [rangeMapOf(RANGE_CASES[3][1])], options: { rangeMappings: true, debugId: UUID } },
  ].map(({ maps, options }) => ({ texts: maps.map(asText), options }));
  const local = jobs.map(({ texts, options }) => SourceMap.mergeMaps(texts, options).toString());
  const results = await workerResult(`
    const { parentPort, workerData } = require('node:worker_threads');
    const { SourceMap } = require(workerData.root);
    parentPort.postMessage(workerData.jobs.map(({ texts, options }) => SourceMap.mergeMaps(texts, options).toString()));
  `, { jobs });
  assert.deepStrictEqual(results, local);
  assert.deepStrictEqual(JSON.parse(local[0]).sources, ['mid.js', 'src/a.ts', null]);
  assert.strictEqual(JSON.parse(local[0]).debugId, UUID);
});
