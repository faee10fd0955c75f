'use strict';
// The documents of every corpus chain, merged with each option set, as
// SHA-256 digests of toString and toUrl (or of the error thrown, and of the
// warnings given), one line per chain and set. Two builds of the add-on give
// byte-identical documents when their files are equal; scripts/test-windows
// compares the Windows build's, under Wine, with the Linux build's:
//   node tests/tools/document_digests.js ADDON OUT [--against EXPECTED]
// With --against, it also names each line that differs from EXPECTED and
// exits with 1 if any does.
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const { listCases, loadTexts, loadTrees } = require('../../bench/corpus');

// Each option of mergeMaps once, then all of them at once, then the options
// of ECMA-426's fields together. `warnings`: onWarning collects them. A
// tree's chains also get their `load`.
const OPTION_SETS = {
  default: {},
  keepNames: { keepNames: true },
  dropUnreferenced: { dropUnreferenced: true },
  ignoreList: { ignoreList: true },
  file: { file: 'out/bundle.js' },
  strict: { strict: true },
  warnings: { warnings: true },
  all: { keepNames: true, dropUnreferenced: true, ignoreList: true, file: 'out/bundle.js', warnings: true },
  standard: { sourceRoot: true, keepPaths: true, nullContents: true, debugId: true, rangeMappings: true },
};

const digest = (text) => crypto.createHash('sha256').update(text).digest('hex');

function documentsOf(SourceMap, texts, set, load) {
  const { warnings: collect, ...options } = set;
  const warnings = [];
  if (collect) options.onWarning = (warning) => warnings.push(warning);
  if (load) options.load = load;
  try {
    const map = SourceMap.mergeMaps(texts, options);
    const parts = [digest(map.toString()), digest(map.toUrl())];
    if (collect) parts.push(digest(JSON.stringify(warnings)));
    return parts.join(' ');
  } catch (error) {
    return `throws ${digest(JSON.stringify([error.code, error.message, error.warning ?? null]))}`;
  }
}

function digestLines(addon) {
  const { SourceMap } = require(path.resolve(addon));
  const lines = [];
  for (const c of listCases()) {
    const chains = loadTexts(c.name);
    const trees = loadTrees(c.name);
    chains.forEach((texts, i) => {
      const load = trees ? (source) => trees[i].get(source) ?? null : null;
      for (const [name, set] of Object.entries(OPTION_SETS)) {
        lines.push(`${c.name}#${i} ${name} ${documentsOf(SourceMap, texts, set, load)}`);
      }
    });
  }
  return lines;
}

function main(argv) {
  const [addon, out, flag, against] = argv;
  if (!addon || !out || (flag !== undefined && (flag !== '--against' || !against))) {
    throw new Error('usage: document_digests.js ADDON OUT [--against EXPECTED]');
  }
  const lines = digestLines(addon);
  fs.writeFileSync(out, `${lines.join('\n')}\n`);
  if (!against) return 0;
  const expected = fs.readFileSync(against, 'utf8').trimEnd().split('\n');
  let differing = 0;
  for (let i = 0; i < Math.max(lines.length, expected.length); i++) {
    if (lines[i] === expected[i]) continue;
    differing++;
    if (differing <= 20) console.log(`differs: ${lines[i] ?? '(missing)'}\n expected ${expected[i] ?? '(missing)'}`);
  }
  console.log(`${lines.length - differing} of ${expected.length} documents byte-identical (${Object.keys(OPTION_SETS).length} option sets a chain)`);
  return differing === 0 && lines.length === expected.length ? 0 : 1;
}

process.exitCode = main(process.argv.slice(2));
