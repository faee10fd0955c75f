'use strict';
// This package's WebAssembly build (lib/wasm), the one loaded where no native
// binary fits: the same calls as ours.
const { loadWasmAddon } = require('../../lib/wasm/node');

module.exports = {
  name: 'ours-wasm',
  about: 'ours (wasm): the same calls on the WebAssembly build',
  trees: true,
  prepare(chains, trees = null) {
    const { SourceMap } = loadWasmAddon().addon;
    if (trees === null) return (i) => SourceMap.mergeMaps(chains[i]).toString();
    const options = trees.map((maps) => ({ load: (source) => maps.get(source) ?? null }));
    return (i) => SourceMap.mergeMaps(chains[i], options[i]).toString();
  },
};
