'use strict';
// Hostile inputs for SourceMap.mergeMaps and what each must end in. Every case
// runs in a child process of its own (run_hostile_case.js), which builds the
// input there, so a crash or a runaway allocation cannot take the test runner
// with it.
//
// A case has:
//   name
//   args(SourceMap)      the arguments of mergeMaps (built in the child)
//   use(map)             what is done with the merged object (default: toString)
//   error                the thrown Error's { code, message }; or
//   rethrows             the very value the call must throw (an exception of the caller's); or
//   document()           the toString() of the returned object
//   limitMB              the child's data-size limit above the start of Node.js (default 1024)
//   timeLimitMs          the child's time limit (default 120,000)
//   heavy                run only with VORNIK_HOSTILE_HEAVY=1 (needs several GB)
const { underWasm } = require('./build');

const json = JSON.stringify;
// Inputs in one array: a million, or a tenth of that for the WebAssembly
// build, where each element costs emnapi's glue more than the merge (18 s);
// it is as many inputs as the rounds of chaining and the lists see either way.
const manyMaps = underWasm ? 100000 : 1000000;
// Maps with a source each, and index-map sections: enough that work
// quadratic in their count takes minutes where linear work takes a second.
const ownSourceMaps = underWasm ? 100000 : 300000;
const manySections = 400000;
const quickLimitMs = 20000;
const internal = '[Vornik-SourceMap] Internal SourceMap Error';
const readFailure = (detail) => ({ code: 'GenericFailure', message: `${internal}, input map ${detail}` });
const mergeFailure = { code: 'GenericFailure', message: internal };
const lineLimit = (line) => ({
  code: 'GenericFailure', message: `${internal}, generated line ${line} is beyond the limit of 16777216 lines`,
});
const emptyDocument = '{"version":3,"mappings":"","names":[],"sources":[],"sourcesContent":[],"file":null}';
const tinyMap = '{"mappings":"AAAA","sources":["a.js"]}';
// 70000 ASCII characters, then characters of two, three and four UTF-8 bytes
// around a lone high and a lone low surrogate (given as `high` and `low`).
const longContent = (high, low) => `${'x'.repeat(70000)}\u00E9\u20AC\uD83D\uDE00${high}y\u00FF${low}\uD83D\uDE00z`;
const tinyDocument = '{"version":3,"mappings":"AAAA","names":[],"sources":["a.js"],"sourcesContent":[],"file":null}';

// VLQ numbers of 13 digits, the longest there are: +(2^63 - 1) and -(2^63 - 1).
const plusInt64Max = `+${'/'.repeat(11)}P`;
const minusInt64Max = `${'/'.repeat(12)}P`;
const megabyte = 1024 * 1024;
const contentBytes = 200 * megabyte;

// Thrown by element getters; the call must pass them on unchanged.
const refusal = new RangeError('getter refused');
const thrownSymbol = Symbol('thrown');

// A map of about 1 MB: large texts start being read on the pool while the
// next element is fetched from JavaScript.
const largeMap = json({ mappings: 'AAAA', sources: ['a.js'], sourcesContent: ['y'.repeat(megabyte)] });

// An array whose element `index` is a getter with the given body.
function arrayWithGetter(length, index, get, fill = tinyMap) {
  const array = Array(length).fill(fill);
  Object.defineProperty(array, index, { get });
  return array;
}

const cases = [
  {
    name: 'arrays nested 100,000 levels deep in a dropped key',
    args: () => [[`{"mappings":"","x":${'['.repeat(100000)}${']'.repeat(100000)}}`]],
    error: readFailure('0: nesting deeper than 1024 levels at line 1 column 1043'),
  },
  {
    name: 'objects nested 100,000 levels deep in a dropped key, never closed',
    args: () => [[`{"mappings":"","x":${'{"a":'.repeat(100000)}`]],
    error: readFailure('0: nesting deeper than 1024 levels at line 1 column 5135'),
  },
  {
    name: 'a line offset with a million digits',
    args: () => [[`{"mappings":"","lineOffset":${'9'.repeat(1e6)}}`]],
    error: readFailure(`0: invalid type: floating point \`${'9'.repeat(48)}…\`, expected i64 at line 1 column 29`),
  },
  {
    name: 'a number with a million digits in a dropped key',
    args: () => [[`{"mappings":"","x":[${'7'.repeat(1e6)},-0.${'3'.repeat(1e6)}e-99999]}`]],
    document: () => emptyDocument,
  },
  {
    name: 'a mappings text of 50 MB of the continuation digit "g"',
    args: () => [[json({ mappings: 'g'.repeat(50 * megabyte) })]],
    error: mergeFailure,  // VlqOverflow at the 14th digit
  },
  {
    name: 'a mappings text of 50 MB of ";" and then a segment',
    args: () => [[json({ mappings: `${';'.repeat(50 * megabyte)}A` })]],
    error: lineLimit(50 * megabyte),
  },
  {
    name: 'a mappings text of 50 MB of ";" alone adds no line',
    args: () => [[json({ mappings: ';'.repeat(50 * megabyte) })]],
    document: () => emptyDocument,
  },
  {
    name: 'a column delta of 2^63 - 1',
    args: () => [[json({ mappings: plusInt64Max })]],
    error: mergeFailure,  // ValueTooLarge
  },
  {
    name: 'a column delta of 2^63 - 1 onto column offset 1 overflows 64 bits',
    args: () => [[json({ mappings: plusInt64Max, columnOffset: 1 })]],
    error: mergeFailure,
  },
  {
    name: 'a column delta of -(2^63 - 1) onto column offset -2^63 overflows 64 bits',
    args: () => [['{"mappings":"' + minusInt64Max + '","columnOffset":-9223372036854775808}']],
    error: mergeFailure,
  },
  {
    name: 'a source index delta of 2^63 - 1',
    args: () => [[json({ mappings: `A${plusInt64Max}AA`, sources: ['a.js'] })]],
    error: mergeFailure,
  },
  {
    name: 'a 14-digit VLQ number',
    args: () => [[json({ mappings: `g${plusInt64Max}` })]],
    error: mergeFailure,  // VlqOverflow
  },
  {
    name: 'a line offset of 2^62',
    args: () => [['{"mappings":"A","lineOffset":4611686018427387904}']],
    error: lineLimit(4611686018427387904n),
  },
  {
    name: 'a line offset of 2^63 - 1 and further lines',
    args: () => [['{"mappings":";;A","lineOffset":9223372036854775807}']],
    error: lineLimit(9223372036854775807n),
  },
  {
    name: `${manyMaps.toLocaleString('en-US')} tiny maps in one array`,
    args: () => [Array(manyMaps).fill(tinyMap)],
    document: () => tinyDocument,
    limitMB: 3072,
  },
  {
    name: `${manyMaps.toLocaleString('en-US')} tiny maps, the last one cut short`,
    args: () => {
      const texts = Array(manyMaps).fill(tinyMap);
      texts[texts.length - 1] = tinyMap.slice(0, 18);
      return [texts];
    },
    error: readFailure(`${manyMaps - 1}: unexpected end of input at line 1 column 19`),
    limitMB: 3072,
  },
  {
    name: `a chain of ${ownSourceMaps.toLocaleString('en-US')} maps with a source of their own each`,
    // The last map's source is the first's, so the merged segment keeps index 0.
    args: () => [Array.from({ length: ownSourceMaps },
      (_, i) => json({ mappings: 'AAAA', sources: [`s${i === ownSourceMaps - 1 ? 0 : i}.js`] }))],
    document: () => json({
      version: 3, mappings: 'AAAA', names: [],
      sources: Array.from({ length: ownSourceMaps - 1 }, (_, i) => `s${i}.js`), sourcesContent: [], file: null,
    }),
    timeLimitMs: quickLimitMs,
  },
  {
    name: `an index map of ${manySections.toLocaleString('en-US')} sections, a line and a source each`,
    args: () => [[json({
      version: 3,
      sections: Array.from({ length: manySections },
        (_, i) => ({ offset: { line: i, column: 0 }, map: { mappings: 'AAAA', sources: [`s${i}.js`] } })),
    })]],
    document: () => json({
      version: 3, mappings: `AAAA${';ACAA'.repeat(manySections - 1)}`, names: [],
      sources: Array.from({ length: manySections }, (_, i) => `s${i}.js`), sourcesContent: [], file: null,
    }),
    timeLimitMs: quickLimitMs,
  },
  {
    name: 'a raw NUL inside a JSON string',
    args: () => [['{"mappings":"","sources":["a\u0000b"]}']],
    error: readFailure('0: unescaped control character U+0000 in a string at line 1 column 29'),
  },
  {
    name: 'an escaped NUL inside a source path',
    args: () => [['{"mappings":"AAAA","sources":["a\\u0000b"]}']],
    document: () => '{"version":3,"mappings":"AAAA","names":[],"sources":["a\\u0000b"],"sourcesContent":[],"file":null}',
  },
  {
    name: 'an escaped NUL inside the mappings',
    args: () => [['{"mappings":"A\\u0000A"}']],
    error: mergeFailure,  // VlqInvalidDigit
  },
  {
    name: 'a NUL after the JSON value',
    args: () => [['{"mappings":""}\u0000']],
    error: readFailure('0: trailing characters after the JSON value at line 1 column 16'),
  },
  {
    name: 'a lone high surrogate in a JavaScript string becomes U+FFFD',
    args: () => [['{"mappings":"AAAA","sources":["a\uD800b"],"names":["\uDBFF"]}']],
    document: () => '{"version":3,"mappings":"AAAA","names":["\uFFFD"],"sources":["a\uFFFDb"],"sourcesContent":[],"file":null}',
  },
  {
    name: 'a long JavaScript string keeps every character, and its lone surrogates become U+FFFD as in a short one',
    args: () => [[`{"mappings":"AAAA","sources":["a.js"],"sourcesContent":["${longContent('\uD800', '\uDFFF')}"]}`]],
    document: () => '{"version":3,"mappings":"AAAA","names":[],"sources":["a.js"],"sourcesContent":'
      + `["${longContent('\uFFFD', '\uFFFD')}"],"file":null}`,
  },
  {
    name: 'a lone low surrogate in the mappings of a JavaScript string',
    args: () => [['{"mappings":"AA\uDC00AA"}']],
    error: mergeFailure,  // U+FFFD is no Base64 digit
  },
  {
    name: 'an escaped lone surrogate in a JSON string',
    args: () => [['{"mappings":"AAAA","sources":["a\\uD800b"]}']],
    error: readFailure('0: unpaired surrogate `\\uD800` in a string at line 1 column 33'),
  },
  {
    name: 'an escaped low surrogate first in a dropped key',
    args: () => [['{"mappings":"","\\uDC00\\uD83D":1}']],
    error: readFailure('0: unpaired surrogate `\\uDC00` in a string at line 1 column 17'),
  },
  {
    name: 'sourcesContent of 200 MB',
    args: () => [[json({ mappings: 'AAAA', sources: ['a.js'], sourcesContent: ['x'.repeat(contentBytes)] })]],
    document: () => '{"version":3,"mappings":"AAAA","names":[],"sources":["a.js"],"sourcesContent":["'
      + `${'x'.repeat(contentBytes)}"],"file":null}`,
    limitMB: 4096,
  },
  {
    name: 'a map whose data URL would be longer than the longest JavaScript string',
    args: () => [[json({ mappings: 'AAAA', sources: ['a.js'], sourcesContent: ['x'.repeat(420 * megabyte)] })]],
    use: (map) => map.toUrl(),
    error: { code: 'GenericFailure', message: 'Failed to convert text into a napi string' },
    // Reading a text reserves about 6 times its size (simdjson's index and
    // string buffers), little of which is ever touched.
    limitMB: 8192,
    heavy: true,
  },
  {
    name: 'an array whose element getter throws',
    args: () => [arrayWithGetter(3, 1, () => { throw refusal; })],
    rethrows: refusal,
  },
  {
    name: 'an array whose element getter throws a non-Error value',
    args: () => [arrayWithGetter(3, 2, () => { throw thrownSymbol; })],
    rethrows: thrownSymbol,
  },
  {
    name: 'an array whose element getter throws while large texts before it are being read',
    args: () => [arrayWithGetter(4, 2, () => { throw refusal; }, largeMap)],
    rethrows: refusal,
  },
  {
    name: 'an array whose element getter merges, while large texts before it are being read',
    args: (SourceMap) => [arrayWithGetter(3, 2, () => {
      SourceMap.mergeMaps([largeMap, largeMap, largeMap]).toString();
      return largeMap;
    }, largeMap)],
    document: () => JSON.stringify({
      version: 3, mappings: 'AAAA', names: [], sources: ['a.js'], sourcesContent: ['y'.repeat(megabyte)], file: null,
    }),
  },
  {
    name: 'large texts and then a number',
    args: () => [[largeMap, largeMap, 42]],
    error: { code: 'StringExpected', message: 'Element 2 of the array is a number, not a string: mergeMaps takes the JSON text of each map' },
  },
  {
    name: 'an array whose element getter empties the array',
    args: () => {
      const array = arrayWithGetter(3, 0, () => { array.length = 0; return tinyMap; });
      return [array];
    },
    error: { code: 'StringExpected', message: 'Element 1 of the array is undefined, not a string: mergeMaps takes the JSON text of each map' },
  },
  {
    name: 'a Proxy of an array in place of the array',
    args: () => [new Proxy(Array(3).fill(tinyMap), {})],
    error: { code: 'InvalidArg', message: 'Given napi value is not an array' },
  },
  {
    name: 'a Proxy whose every trap throws',
    args: () => {
      const refuse = () => { throw new Error('trap ran'); };
      return [new Proxy([], {
        get: refuse, has: refuse, ownKeys: refuse, getOwnPropertyDescriptor: refuse, getPrototypeOf: refuse,
      })];
    },
    error: { code: 'InvalidArg', message: 'Given napi value is not an array' },
  },
];

module.exports = { cases };
