'use strict';
// The WebAssembly build of the add-on in Node.js: the module built from source
// (build-wasm/Release/) or the one the package ships (prebuilds/wasm32-wasi/),
// compiled and instantiated synchronously, as require expects.
const fs = require('node:fs');
const path = require('node:path');
const { types } = require('node:util');
const { prepare } = require('./glue');
const { refuseStaleBuild } = require('../stale_build');

const ROOT = path.join(__dirname, '..', '..');
const FILE = 'vornik_sourcemap.wasm';
const CANDIDATES = [
  path.join(ROOT, 'build-wasm', 'Release', FILE),
  path.join(ROOT, 'prebuilds', 'wasm32-wasi', FILE),
];

// The module's file, or null when there is none.
function wasmFile() {
  return CANDIDATES.find((file) => fs.existsSync(file)) ?? null;
}

// A new instance of the add-on from `file`; its exports and, for tests, the
// bytes its allocator holds. `maximumBytes` caps its memory.
function loadWasmAddon({ file = wasmFile(), maximumBytes } = {}) {
  if (file === null) throw new Error(`vornik-sourcemap: no WebAssembly build (${FILE}) in the package`);
  if (file === CANDIDATES[0]) refuseStaleBuild('wasm', file, 'bash scripts/build-wasm');
  const module = new WebAssembly.Module(fs.readFileSync(file));
  const setup = prepare({
    emnapiCore: require('@emnapi/core'),
    emnapiRuntime: require('@emnapi/runtime'),
    module,
    maximumBytes,
    host: { isProxy: types.isProxy, isExternal: types.isExternal },
    filename: file,
  });
  const instance = new WebAssembly.Instance(module, setup.imports);
  return { addon: setup.finish(instance), heapBytes: setup.heapBytes, file };
}

module.exports = { loadWasmAddon, wasmFile };
