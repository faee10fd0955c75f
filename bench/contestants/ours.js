'use strict';
// This package: one call merges the chain, a second writes the document.
const path = require('node:path');

module.exports = {
  name: 'ours',
  about: 'SourceMap.mergeMaps(texts).toString()',
  // `addon` lets the breakdown run the same code on the phase-timing build.
  prepare(chains, addon = require(path.resolve(__dirname, '..', '..'))) {
    const { SourceMap } = addon;
    return (i) => SourceMap.mergeMaps(chains[i]).toString();
  },
};
