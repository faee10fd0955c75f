'use strict';
// This package's WebAssembly build (lib/wasm), the one loaded where no native
// binary fits: the same calls as ours.
const { loadWasmAddon } = require('../../lib/wasm/node');

module.exports = {
  name: 'ours-wasm',
  about: 'ours (wasm): the same calls on the WebAssembly build',
  prepare(chains) {
    const { SourceMap } = loadWasmAddon().addon;
    return (i) => SourceMap.mergeMaps(chains[i]).toString();
  },
};
