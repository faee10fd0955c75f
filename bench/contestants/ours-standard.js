'use strict';
// This package with the options of ECMA-426's fields on: sourceRoot,
// keepPaths, nullContents, debugId and rangeMappings (run on request:
// --contestants ours-standard). VORNIK_BENCH_STANDARD=<key,key> turns on
// only those.
const path = require('node:path');

const KEYS = ['sourceRoot', 'keepPaths', 'nullContents', 'debugId', 'rangeMappings'];

module.exports = {
  name: 'ours-standard',
  about: `SourceMap.mergeMaps(texts, { ${KEYS.join(', ')} }).toString()`,
  trees: true,
  prepare(chains, trees = null) {
    const { SourceMap } = require(path.resolve(__dirname, '..', '..'));
    const keys = process.env.VORNIK_BENCH_STANDARD ? process.env.VORNIK_BENCH_STANDARD.split(',') : KEYS;
    const options = Object.fromEntries(keys.map((key) => [key, true]));
    const load = (i) => (source) => trees[i].get(source) ?? null;
    const each = chains.map((_, i) => (trees === null ? options : { ...options, load: load(i) }));
    return (i) => SourceMap.mergeMaps(chains[i], each[i]).toString();
  },
};
