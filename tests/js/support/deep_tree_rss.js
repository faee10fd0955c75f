'use strict';
// Merges a chain of COUNT maps, each of whose maps names the source of the
// next one, given either as texts in one array ("texts") or through load from
// the top ("load"): the same maps, the same document. Prints
// {"growthMB":…,"sources":…}: how far the peak RSS rose above the mark taken
// before the merge (the texts are built before it either way), and the
// length of the document's sources.
//   node deep_tree_rss.js texts|load COUNT
const { SourceMap } = require('../../..');
const { residentMark } = require('../../tools/resident');

const [mode, countText] = process.argv.slice(2);
const count = Number(countText);
const texts = Array.from({ length: count }, (_, i) => JSON.stringify({
  version: 3, sources: [`m${i + 1}.js`], names: [], mappings: 'AAAA;AACA,EAAE;AACA',
}));

const mark = residentMark();
const merged = mode === 'load'
  ? SourceMap.mergeMaps([texts[0]], { load: (source) => texts[Number(source.slice(1, -3))] ?? null, maxDepth: count + 1 })
  : SourceMap.mergeMaps(texts);
const { sources } = JSON.parse(merged.toString());
process.stdout.write(JSON.stringify({ growthMB: Math.round(mark.growthMB()), sources: sources.length }));
