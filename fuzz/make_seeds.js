'use strict';
// Writes the seed corpora of the fuzz targets into fuzz/seeds/<target>/ from
// the texts the tests use and, when present, the example chain in examples/.
//   node fuzz/make_seeds.js
// The seeds are committed; run this again after changing the list below.
const fs = require('node:fs');
const path = require('node:path');

const seedsDir = path.join(__dirname, 'seeds');
const examplesDir = path.join(__dirname, '..', 'examples');
const maxSeedBytes = 16 * 1024;

// Input map texts of the reader and merge tests: both forms, every field,
// escapes, dropped keys of every kind, offsets at the ends of their range.
const mapTexts = [
  '{"mappings":""}',
  '{"mappings":"AAAA,KAAKA;EACL","sources":["a.js","b.js"],"sourcesContent":["x"],"names":["foo"]}',
  '{"mappings":"AAAA,EAAE,IAAI;AACA","sources":["b.js"],"names":[]}',
  '{"mappings":"AAAA,CAACA,EAAE;AACA","sources":["c.js"],"names":["x"]}',
  '{"mappings":"AAAAA,CAAC,CAACC;AACA","sources":["/src/orig.js"],"names":["n","m"],"sourcesContent":["content"]}',
  '{"m\\u0061ppings":"AAAA"}',
  '{"version":3,"file":"out.js","sourceRoot":"","mappings":"","x_extra":[1,{"a":[true,false,null,-0.5e+10]},[[]],{},"\\u00e9\\ud83d\\ude00"]}',
  '{"x":1,"x":[2],"Mappings":3,"mappings":"A"}',
  '["AAAA",null,null,null,null,null]',
  '["A;B",["a.js"],["x"],["n1","n2"],3,-4]',
  '{"columnOffset":7,"names":[],"sourcesContent":[null,"b"],"lineOffset":2,"sources":["a","b"],"mappings":"AACA"}',
  '{"mappings":"","sources":null,"sourcesContent":null,"names":null,"lineOffset":null,"columnOffset":null}',
  '{"mappings":"\\u0041\\/","names":["a\\"b\\\\c\\n\\t\\b\\f\\r","\\u00e9\\ud83d\\ude00\\u0000"]}',
  '{"mappings":"","lineOffset":-9223372036854775808,"columnOffset":9223372036854775807}',
  '{"mappings":"","lineOffset":9223372036854775808}',
  '{"mappings":"","x":[1e400,-1E-400,123456789012345678901234567890]}',
  `{"mappings":"","x":${'['.repeat(40)}${']'.repeat(40)}}`,
  '{"mappings":"AAAA;AAAA","sources":["a.js"],"lineOffset":2,"columnOffset":3}',
  '{"mappings":"A","lineOffset":16777215}',
  '{"mappings":"AAAAA;;ggggggggggggQ,D","sources":["./a/../b.js","b.js"],"names":["x"]}',
  '{"mappings":"","mappings":5}',
  '{"sources":null,"mappings":"","sources":[]}',
  '{"mappings":"","names":[null]}',
  '["",null,null,null,null]',
  '{"mappings":"A", "sources" : [ "a.js" ] }\n',
];

// Mappings texts of the decoding tests.
const mappingsTexts = [
  '', 'AAAA;AAAA', 'A,A,A', 'AAAAAA', 'AAA', 'AA,A', 'D', 'ggggggggggggQ', 'gggggggggggggQ',
  'AAAA,KAAKA;EACL', ';;;A', 'AAAAA,CAAC,CAACC;AACA', 'KAAK,AAAA,EAAE', '//////B', '+/+/A,AAAB',
  'AAAA,ACAA,ADAA', 'ACAAC,AAAAA', 'AAAA;;;;EAAE,GAAG', ',;,;AA,;',
];

// A chain of three maps: out.js <- mid.js <- the original sources.
const chainTexts = [
  JSON.stringify({ mappings: 'AAAA,EAAE;AACA', sources: ['mid.js'], names: [] }),
  JSON.stringify({
    mappings: 'AAAAA,CAAEC;ACCA', sources: ['one.js', 'two.js'], sourcesContent: ['1', '2'], names: ['p', 'q'],
  }),
  JSON.stringify({ mappings: 'AAAA,CAAC;AACA,CAAC', sources: ['src/one.ts', '../two.ts'], names: [] }),
];

const separator = '\n====\n';

// Trees for the merge target's tree: the first text is the chain, load gives
// the others by a hash of the path. Paths that name one file several ways, a
// map that names itself through an escaped "..", ignore lists with stale
// entries, a section at a column of 2^31.
const treeTexts = [
  JSON.stringify({ mappings: 'AAAA,CCAA,CCAA', sources: ['x.js', 'd/%2e%2e/x.js', 'a/./b/../x.js'], names: [] }),
  JSON.stringify({ mappings: 'AAAA;AACA', sources: ['d/%2e%2e/x.js', '../y.js'], ignoreList: [0, 7], names: [] }),
  JSON.stringify({ mappings: 'AAAAA,CCAAC', sources: ['%78.js', 'webpack://app/z.js'], names: ['n', 'm'], sourcesContent: ['c'] }),
  JSON.stringify({ sections: [{ offset: { line: 0, column: 2147483648 }, map: { mappings: 'AAAA', sources: ['x.js'] } }] }),
];

function exampleChains() {
  // Each directory under examples/ (or examples/ itself) holding *.map files
  // is one chain; the files are numbered by step (name.1.js.map is the first
  // transformation's), and a chain lists the last step first.
  if (!fs.existsSync(examplesDir)) return [];
  const chains = [];
  const visit = (dir) => {
    const entries = fs.readdirSync(dir, { withFileTypes: true }).sort((a, b) => a.name.localeCompare(b.name));
    const maps = entries.filter((e) => e.isFile() && e.name.endsWith('.map')).reverse()
      .map((e) => fs.readFileSync(path.join(dir, e.name), 'utf8'));
    if (maps.length > 0) chains.push({ name: path.relative(examplesDir, dir) || 'examples', maps });
    for (const e of entries) if (e.isDirectory()) visit(path.join(dir, e.name));
  };
  visit(examplesDir);
  return chains;
}

function writeSeeds(target, seeds) {
  const dir = path.join(seedsDir, target);
  fs.mkdirSync(dir, { recursive: true });
  let written = 0;
  for (const [name, bytes] of seeds) {
    if (Buffer.byteLength(bytes) > maxSeedBytes) continue;
    fs.writeFileSync(path.join(dir, name), bytes);
    written += 1;
  }
  console.log(`${target}: ${written} seeds`);
}

function numbered(prefix, list) {
  return list.map((text, i) => [`${prefix}-${String(i).padStart(2, '0')}`, text]);
}

function main() {
  const examples = exampleChains();
  const exampleMaps = examples.flatMap((chain) => chain.maps);
  const exampleMappings = exampleMaps.map((text) => {
    try { return JSON.parse(text).mappings; } catch { return undefined; }
  }).filter((m) => typeof m === 'string');

  writeSeeds('read_vlq_map', [...numbered('test', mapTexts), ...numbered('example', exampleMaps)]);
  // The first two bytes choose the line and column offsets: "A" and "C" give -1 and 1.
  writeSeeds('decode_mappings', [
    ...numbered('test', mappingsTexts.flatMap((m) => [`CC${m}`, `AB${m}`])),
    ...numbered('example', exampleMappings.map((m) => `CC${m}`)),
  ]);
  const chains = [
    ...numbered('single', mapTexts.slice(0, 12)),
    ['chain-2', chainTexts.slice(0, 2).join(separator)],
    ['chain-3', chainTexts.join(separator)],
    ['chain-4', [...chainTexts, mapTexts[1]].join(separator)],
    ['chain-bad-last', [chainTexts[0], '{"mappings":"!"}'].join(separator)],
    ['tree-4', treeTexts.join(separator)],
    ['tree-self', [treeTexts[0], treeTexts[1]].join(separator)],
    ['tree-chain', [treeTexts[0], ...chainTexts.slice(1)].join(separator)],
    // Range segments in both maps, with a root, a URL, an absolute path and a null source.
    ['ranges-2', [
      '{"mappings":"AAAA,EAAE;ACAA","rangeMappings":"A;A","sources":["mid.js","/abs/x.js"],"sourceRoot":"r","debugId":"85314830-023f-4cf1-a267-535f4e37bb17"}',
      '{"mappings":"CAAC,KAAK;;EACH","rangeMappings":"B;;A","sources":["webpack://app/./a.ts",null],"sourcesContent":[null,"B"]}',
    ].join(separator)],
    ...examples.flatMap((chain) => {
      const name = `example-${chain.name.replace(/\W+/g, '_')}`;
      return [[name, chain.maps.slice(0, 4).join(separator)], [`${name}-last-two`, chain.maps.slice(-2).join(separator)]];
    }),
  ];
  writeSeeds('merge', chains);
  // The chaining target takes the same texts; single maps chain nothing.
  writeSeeds('chain', chains.filter(([name]) => !name.startsWith('single')));
}

main();
