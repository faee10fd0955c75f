'use strict';
// This package: one call merges the chain, a second writes the document. A
// tree's maps are loaded from the table in memory.
const path = require('node:path');

module.exports = {
  name: 'ours',
  about: 'SourceMap.mergeMaps(texts).toString(); a tree: mergeMaps(texts, { load }) with load from a table in memory',
  trees: true,
  // `addon` lets the breakdown run the same code on the phase-timing build.
  prepare(chains, trees = null, addon = require(path.resolve(__dirname, '..', '..'))) {
    const { SourceMap } = addon;
    if (trees === null) return (i) => SourceMap.mergeMaps(chains[i]).toString();
    const options = trees.map((maps) => ({ load: (source) => maps.get(source) ?? null }));
    return (i) => SourceMap.mergeMaps(chains[i], options[i]).toString();
  },
};
