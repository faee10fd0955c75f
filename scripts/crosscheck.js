'use strict';
// The cross-check against @jridgewell/remapping (tests/tools/crosscheck.js)
// on every chain of the corpus, or on one chain, with a count of each class
// of difference; fails on any difference that no class explains. A tree of
// the corpus is merged with the maps its manifest names for its sources, and
// remapping is given the same loader.
//
//   npm run crosscheck            every chain of corpus/manifest.json
//   node scripts/crosscheck.js a.map b.map ...   one chain, last step first
const fs = require('node:fs');
const path = require('node:path');
const { CLASSES, crossCheck } = require('../tests/tools/crosscheck');

// Adds `report` into `total`.
function addReport(total, report) {
  total.positions += report.positions;
  total.agree += report.agree;
  for (const [k, v] of Object.entries(report.classes)) total.classes[k] = (total.classes[k] || 0) + v;
  total.unexplained.push(...report.unexplained);
  total.extraSources = (total.extraSources || 0) + report.extraSources;
  return total;
}

function printReport(r) {
  console.log(`positions ${r.positions}, agree ${r.agree}, differ ${r.positions - r.agree}`);
  for (const name of Object.keys(CLASSES)) {
    if (r.classes[name]) console.log(`  ${name.padEnd(22)} ${String(r.classes[name]).padStart(8)}`);
  }
  console.log(`  ${'unexplained'.padEnd(22)} ${String(r.unexplained.length).padStart(8)}`);
  for (const u of r.unexplained.slice(0, 20)) console.log(`    ${u}`);
  console.log(`sources kept that remapping leaves out (unused, or of intermediate steps): ${r.extraSources}`);
}

function readTexts(files) {
  return files.map((f) => fs.readFileSync(f, 'utf8'));
}

// For a tree of the corpus, a loader from its manifest's table: the text of
// each source's map; undefined for a chain.
function loaderOf(chain, corpus) {
  if (!chain.loads) return undefined;
  const texts = new Map(Object.entries(chain.loads).map(([source, m]) => [source, fs.readFileSync(path.join(corpus, m), 'utf8')]));
  return (source) => texts.get(source) ?? null;
}

function main(argv) {
  const { SourceMap } = require('..');
  const root = path.resolve(__dirname, '..');
  let chains;
  if (argv.length > 0) {
    chains = [{ name: argv.join(' '), maps: argv.map((f) => path.resolve(f)) }];
  } else {
    const manifest = path.join(root, 'corpus', 'manifest.json');
    if (!fs.existsSync(manifest)) {
      console.error('crosscheck: corpus/manifest.json not found; run `npm run corpus` first');
      process.exit(2);
    }
    chains = JSON.parse(fs.readFileSync(manifest, 'utf8')).chains
      .map((c) => ({ ...c, maps: c.maps.map((m) => path.join(root, 'corpus', m)) }));
  }
  const total = { positions: 0, agree: 0, classes: {}, unexplained: [] };
  const groups = new Map();
  for (const chain of chains) {
    const load = loaderOf(chain, path.join(root, 'corpus'));
    const report = crossCheck(SourceMap, readTexts(chain.maps), load ? { load } : {});
    report.unexplained = report.unexplained.map((u) => `${chain.name}: ${u}`);
    const group = chain.group || chain.name;
    if (!groups.has(group)) groups.set(group, { positions: 0, agree: 0, classes: {}, unexplained: [] });
    addReport(groups.get(group), report);
    addReport(total, report);
  }
  for (const [group, r] of groups) {
    console.log(`\n${group}${group === 'small' ? ` (${chains.filter((c) => c.group === 'small').length} chains)` : ''}`);
    printReport(r);
  }
  console.log('\nall chains');
  printReport(total);
  process.exit(total.unexplained.length === 0 ? 0 : 1);
}

main(process.argv.slice(2));
