'use strict';
// The drop-in on the WebAssembly build (lib/wasm), the one loaded where no
// native binary fits: the same calls as drop-in.
const { loadWasmAddon } = require('../../lib/wasm/node');
const { bindRemapping } = require('../../lib/remapping_call');
const { prepareObjects } = require('./remapping-objects');

module.exports = {
  name: 'drop-in-wasm',
  about: 'drop-in (wasm): the same calls on the WebAssembly build',
  trees: true,
  prepare(chains, trees = null) {
    return prepareObjects(bindRemapping(loadWasmAddon().addon.SourceMap), chains, trees);
  },
};
