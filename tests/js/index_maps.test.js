'use strict';
// Index maps (`sections` instead of `mappings`) read as the map they flatten
// to: small modules minified by terser or transformed by esbuild, placed as
// the sections of one generated file, merged alone and in a chain, compared
// with @jridgewell/trace-mapping's flattening; and the faults of index maps.
const test = require('node:test');
const assert = require('node:assert');
const { AnyMap, decodedMappings, encodedMappings } = require('@jridgewell/trace-mapping');
const { SourceMap } = require('./support/maps');
const step = require('../tools/corpus/steps');
const { segmentRows } = require('../tools/segments');
const { decodeMappings, encodeMappings } = require('../../lib/vlq');

const INTERNAL = '[Vornik-SourceMap] Internal SourceMap Error';
const asText = (map) => (typeof map === 'string' ? map : JSON.stringify(map));

const MODULES = {
  'src/money.js': `export function formatMoney(cents, currency = 'EUR') {
  const whole = Math.floor(cents / 100);
  const rest = String(cents % 100).padStart(2, '0');
  return \`\${whole}.\${rest} \${currency}\`;
}
`,
  'src/cart.js': `export class Cart {
  constructor() { this.items = []; }
  add(item) { this.items.push(item); return this; }
  total() { return this.items.reduce((sum, item) => sum + item.cents * item.count, 0); }
}
`,
  'src/tax.js': `const RATES = { food: 7, other: 19 };
export const taxOf = (cents, kind) => {
  const rate = RATES[kind] ?? RATES.other;
  return Math.round((cents * rate) / 100);
};
`,
  'src/log.js': `export function logLine(label, value) {
  const line = label.padEnd(12) + String(value);
  console.log(line);
  return line;
}
`,
  'src/main.js': `export function checkout(cart, kind) {
  const total = cart.total();
  return { total, tax: total * 0.19, kind };
}
`,
};

// Each module through its tool: { code (no final line break), map }.
async function transformed() {
  const tools = {
    'src/money.js': step.terserMinify(),
    'src/cart.js': step.terserMinify(),
    'src/tax.js': step.esbuildTransform({ sourcesContent: true }),
    'src/log.js': step.terserMinify(),
    'src/main.js': step.esbuildTransform({ minify: true }),
  };
  const out = {};
  for (const [file, tool] of Object.entries(tools)) {
    const { code, map } = await tool.run(MODULES[file], file, file.replace(/\.js$/, '.min.js'));
    out[file] = { code: code.replace(/\n$/, ''), map };
  }
  return out;
}

// The generated file of the sections placed one after another, a module on
// the line after the one before, or on the same line where `sameLine` says,
// and its index map.
function place(modules, order, sameLine) {
  let code = '';
  const sections = [];
  for (const file of order) {
    const { code: part, map } = modules[file];
    if (code !== '' && !sameLine.has(file)) code += '\n';
    const lines = code.split('\n');
    sections.push({ offset: { line: lines.length - 1, column: lines[lines.length - 1].length }, map });
    code += part;
  }
  return { code, indexMap: { version: 3, file: 'bundle.js', sections } };
}

// The layouts: terser's one-line outputs two on a line, esbuild's lines after.
const LAYOUTS = [
  ['one module a line', ['src/money.js', 'src/tax.js', 'src/cart.js', 'src/main.js', 'src/log.js'], []],
  ['two minified modules on one line, then esbuild\'s lines, then two more on one line',
    ['src/money.js', 'src/cart.js', 'src/tax.js', 'src/log.js', 'src/main.js'], ['src/cart.js', 'src/main.js']],
];

// Rows of a map's segments, ordered by generated position, for maps whose
// segments may come in another order.
function sortedRows(map) {
  return segmentRows(map).sort((a, b) => a[0] - b[0] || a[1] - b[1]);
}

// trace-mapping's flattening of an index map as a regular map.
function flattened(indexMap) {
  const traced = new AnyMap(structuredClone(indexMap));
  const map = {
    version: 3, sources: traced.sources, names: traced.names, sourcesContent: traced.sourcesContent,
    mappings: encodedMappings(traced),
  };
  if (traced.ignoreList && traced.ignoreList.length > 0) map.ignoreList = traced.ignoreList;
  return { map, decoded: decodedMappings(traced) };
}

let built = null;
async function modules() {
  built ??= await transformed();
  return built;
}

test('an index map of real tools\' outputs merges to the segments that trace-mapping flattens it to', async () => {
  const outputs = await modules();
  for (const [what, order, sameLine] of LAYOUTS) {
    const { indexMap } = place(outputs, order, new Set(sameLine));
    const theirs = flattened(indexMap).map;
    const document = SourceMap.mergeMaps([JSON.stringify(indexMap)]).toString();
    const ours = JSON.parse(document);
    assert.ok(segmentRows(theirs).length > 50, what);
    assert.deepStrictEqual(sortedRows(ours), sortedRows(theirs), what);
    assert.ok(sortedRows(ours).some((r) => r[5] !== null), `${what}: named segments compared`);
    assert.deepStrictEqual([...ours.sources].sort(), [...new Set(theirs.sources)].sort(), what);
    theirs.sources.forEach((source, i) => {
      if (typeof theirs.sourcesContent[i] === 'string') {
        assert.strictEqual(ours.sourcesContent[ours.sources.indexOf(source)], theirs.sourcesContent[i], `${what}: ${source}`);
      }
    });
    assert.strictEqual(document, SourceMap.mergeMaps([JSON.stringify(indexMap)], {}).toString(), `${what}: no option needed`);
  }
});

// ECMA-426: sections do not overlap. trace-mapping clips a section at the
// next one's offset instead (docs/differences.md).
test('sections that overlap are refused at the section that starts too early; one alone merges as trace-mapping flattens it', async () => {
  const outputs = await modules();
  const tax = outputs['src/tax.js'].map;   // esbuild: several lines
  const money = outputs['src/money.js'].map;  // terser: one line
  const column = (map) => segmentRows(map)[2][1];  // the third segment's column
  const [lastLine, lastColumn] = sortedRows(tax).at(-1);  // tax.js's last segment
  const cases = [
    ['the next section starts inside the lines of this one', [[0, 0, tax], [2, 0, money]]],
    ['the next section starts inside this one\'s line', [[0, 0, money], [0, column(money), tax]]],
    ['the next section starts at this one\'s last segment', [[1, 4, tax], [1 + lastLine, lastColumn, money]]],
    ['two sections at one offset', [[3, 2, tax], [3, 2, money]]],
    ['the conformance case: two sections at 0:0', [[0, 0, { version: 3, sources: ['a.js'], names: [], mappings: 'AAAA' }],
      [0, 0, { version: 3, sources: ['a.js'], names: [], mappings: 'AAAA' }]]],
  ];
  for (const [what, placed] of cases) {
    const indexMap = { version: 3, sections: placed.map(([line, col, map]) => ({ offset: { line, column: col }, map })) };
    const text = JSON.stringify(indexMap);
    assert.throws(() => SourceMap.mergeMaps([text]), (error) => {
      assert.strictEqual(error.code, 'GenericFailure', what);
      assert.strictEqual(error.input, 0, what);
      const m = /^\[Vornik-SourceMap\] Internal SourceMap Error, input map 0: the sections overlap: this one starts at generated line (\d+), column (\d+), and the sections before it have a segment at generated line \d+, column \d+ at line 1 column (\d+)$/.exec(error.message);
      assert.ok(m, `${what}: ${error.message}`);
      assert.deepStrictEqual([Number(m[1]), Number(m[2])], placed[1].slice(0, 2), what);
      assert.strictEqual(Number(m[3]), text.indexOf('{"offset"', 1 + text.indexOf('{"offset"')) + 1, `${what}: at the second section`);
      return true;
    });
  }
  const alone = { version: 3, sections: [{ offset: { line: 40, column: 17 }, map: money }] };
  assert.deepStrictEqual(sortedRows(SourceMap.mergeMaps([JSON.stringify(alone)]).toString()), sortedRows(flattened(alone).map),
    'one section, far down and in');
});

test('an index map in a chain merges as the map it flattens to, with each option', async () => {
  const outputs = await modules();
  const { code, indexMap } = place(outputs, LAYOUTS[1][1], new Set(LAYOUTS[1][2]));
  // Section 2 (tax.js) is marked as ignored in its own map.
  indexMap.sections[2].map = { ...indexMap.sections[2].map, ignoreList: [0] };
  const minified = (await step.terserMinify().run(code, 'bundle.js', 'bundle.min.js')).map;
  const regular = flattened(indexMap).map;
  const optionSets = [
    undefined, { keepNames: true }, { dropUnreferenced: true }, { ignoreList: true },
    { keepNames: true, dropUnreferenced: true, ignoreList: true, file: 'bundle.min.js' },
  ];
  for (const options of optionSets) {
    const what = JSON.stringify(options);
    const ours = JSON.parse(SourceMap.mergeMaps([minified, indexMap].map(asText), options).toString());
    const viaRegular = JSON.parse(SourceMap.mergeMaps([minified, regular].map(asText), options).toString());
    assert.deepStrictEqual(sortedRows(ours), sortedRows(viaRegular), what);
    const ignored = (map) => (map.ignoreList ?? []).map((i) => map.sources[i]).sort();
    assert.deepStrictEqual(ignored(ours), ignored(viaRegular), what);
    assert.strictEqual(ours.file, options?.file ?? null, what);
  }
  const withList = JSON.parse(SourceMap.mergeMaps([minified, indexMap].map(asText), { ignoreList: true }).toString());
  assert.deepStrictEqual(withList.ignoreList.map((i) => withList.sources[i]), ['src/tax.js'], 'the section\'s own list');

  // An index map first in the chain: a section's offset moves the later map's positions.
  const later = outputs['src/money.js'].map;
  const earlier = (await step.esbuildTransform().run(MODULES['src/money.js'], 'src/money.ts', 'src/money.js')).map;
  const indexed = { version: 3, sections: [{ offset: { line: 2, column: 5 }, map: later }] };
  const byHand = { ...later, mappings: encodeMappings(shiftFirstLine(later, 2, 5)) };
  assert.deepStrictEqual(sortedRows(SourceMap.mergeMaps([indexed, earlier].map(asText)).toString()),
    sortedRows(SourceMap.mergeMaps([byHand, earlier].map(asText)).toString()));
});

// The decoded lines of `map` moved down `lines` lines, the first of them also
// `columns` columns right (as a section's offset moves them).
function shiftFirstLine(map, lines, columns) {
  const decoded = decodeMappings(map.mappings);
  decoded[0] = decoded[0].map(([column, ...rest]) => [column + columns, ...rest]);
  return [...Array.from({ length: lines }, () => []), ...decoded];
}

test('an index map before the last input warns of all its sections\' sources', async () => {
  const outputs = await modules();
  const { indexMap } = place(outputs, LAYOUTS[0][1], new Set());
  const last = { version: 3, sources: ['x.js'], names: [], mappings: 'AAAA' };
  const received = [];
  SourceMap.mergeMaps([indexMap, last].map(asText), { onWarning: (w) => received.push(w) });
  // (The one-line map after it also makes the order look wrong.)
  const several = received.filter((w) => w.code === 'SeveralSources');
  assert.deepStrictEqual(several.map((w) => [w.code, w.input]), [['SeveralSources', 0]]);
  assert.match(several[0].message, /^input map 0 lists 5 sources/);
});

const A = { version: 3, sources: ['a.js'], names: [], mappings: 'AAAA,EAAE;AACA' };
const section = (line, column, map) => ({ offset: { line, column }, map });

test('a faulty index map fails naming its input and the place in its text', () => {
  // [what, the index map, the text that the error's position points at]
  const cases = [
    ['a section\'s map that is an index map', { version: 3, sections: [section(0, 0, A), section(1, 0, { version: 3, sections: [] })] },
      /a section's map is an index map itself/, '{"version":3,"sections":[]}'],
    ['sections out of order by line', { version: 3, sections: [section(1, 0, A), section(0, 0, A)] },
      /the sections are not in the order of their offsets/, '{"offset":{"line":0'],
    ['sections out of order by column', { version: 3, sections: [section(0, 4, A), section(0, 3, A)] },
      /the sections are not in the order of their offsets/, '{"offset":{"line":0,"column":3'],
    ['a section that names its map by url', { version: 3, sections: [section(0, 0, A), { offset: { line: 1, column: 0 }, url: 'b.map' }] },
      /`url` is not supported/, '"url"'],
    ['a section without offset', { version: 3, sections: [{ map: A }] }, /missing field `offset`/, null],
    ['an offset without column', { version: 3, sections: [{ offset: { line: 0 }, map: A }] }, /column/, null],
  ];
  for (const [what, indexMap, reason, pointsAt] of cases) {
    for (const input of [0, 2]) {
      const texts = [A, A, A].map(asText);
      texts[input] = JSON.stringify(indexMap);
      assert.throws(() => SourceMap.mergeMaps(texts), (error) => {
        assert.strictEqual(error.code, 'GenericFailure', what);
        assert.strictEqual(error.input, input, what);
        const m = /^\[Vornik-SourceMap\] Internal SourceMap Error, input map (\d+): (.*) at line 1 column (\d+)$/.exec(error.message);
        assert.ok(m, `${what}: ${error.message}`);
        assert.strictEqual(Number(m[1]), input, what);
        assert.match(m[2], reason, what);
        if (pointsAt !== null) assert.strictEqual(Number(m[3]), texts[input].indexOf(pointsAt) + 1, `${what}: ${error.message}`);
        return true;
      });
    }
  }
});

test('a malformed mappings text in a section gives its input, the section and the place in its own text', () => {
  const cases = [
    ['section 1 of the only input', [{ version: 3, sections: [section(0, 0, A), section(2, 0, { ...A, mappings: 'AA!A' })] }],
      0, { reason: 'VlqInvalidDigit', offset: 2, line: 0, section: 1 }],
    ['section 1 of input 1, on its second line', [A, { version: 3, sections: [section(0, 0, A), section(2, 0, { ...A, mappings: 'AAAA;ACAA' })] }],
      1, { reason: 'SourceIndexOutOfRange', offset: 9, line: 1, section: 1 }],
    ['section 0, a name index beyond the names', [{ version: 3, sections: [section(0, 0, { ...A, mappings: 'AAAAA' })] }, A],
      0, { reason: 'NameIndexOutOfRange', offset: 5, line: 0, section: 0 }],
  ];
  for (const [what, maps, input, detail] of cases) {
    assert.throws(() => SourceMap.mergeMaps(maps.map(asText)), (error) => {
      assert.strictEqual(error.code, 'GenericFailure', what);
      assert.strictEqual(error.message, INTERNAL, what);
      assert.strictEqual(error.input, input, what);
      assert.deepStrictEqual({ ...error.detail }, detail, what);
      return true;
    });
  }
  // A section's stale ignore list entry is dropped with a warning that names the input.
  const ignoring = { version: 3, sections: [section(0, 0, A), section(2, 0, { ...A, ignoreList: [1] })] };
  const warnings = [];
  SourceMap.mergeMaps([A, ignoring].map(asText), { ignoreList: true, onWarning: (warning) => warnings.push(warning) });
  assert.deepStrictEqual(warnings, [{
    code: 'StaleIgnoreList', input: 1, message: 'input map 1 lists ignoreList entry 1, not below its 1 sources: the entry is dropped',
  }]);
});
