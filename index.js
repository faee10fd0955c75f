'use strict';
// The package entry: exactly what the native add-on exports. node-gyp-build
// loads a build from source (build/Release/) when there is one, else the
// prebuilt binary for this platform (prebuilds/<platform>-<arch>/). Where no
// native binary fits, the same add-on built as WebAssembly is loaded
// (lib/wasm); VORNIK_SOURCEMAP_WASM=1 loads it always. With
// VORNIK_SOURCEMAP_FROM_SOURCE=1 only a native build from source is loaded.
// In a git checkout, a build from source older than src/ is refused.
// SourceMap.mergeMapsAsync is defined here, on the add-on's steps of an async
// merge (lib/merge_async.js).
const fs = require('node:fs');
const path = require('node:path');
const loadAddon = require('node-gyp-build');
const { refuseStaleBuild } = require('./lib/stale_build');
const { defineMergeMapsAsync } = require('./lib/merge_async');

const BUILD_HINT = 'run `npm run build-from-source` in node_modules/vornik-sourcemap '
  + '(see "Build from source" in its README.md)';

function platformName() {
  const musl = process.platform === 'linux' && !process.report?.getReport().header.glibcVersionRuntime;
  return `${process.platform}-${process.arch}${musl ? ' (musl)' : ''}`;
}

// The WebAssembly build, required only when it is used.
function loadWasm() {
  return require('./lib/wasm/node').loadWasmAddon().addon;
}

// A native binary that is missing, or that this system cannot load (another
// C library, too old a glibc).
function nativeDoesNotFit(error) {
  return String(error.message).startsWith('No native build was found') || error.code === 'ERR_DLOPEN_FAILED';
}

function load() {
  if (process.env.VORNIK_SOURCEMAP_WASM === '1') return loadWasm();
  const built = path.join(__dirname, 'build', 'Release', 'vornik_sourcemap.node');
  refuseStaleBuild('native', built, 'cmake --build build --target vornik_addon (npm run build builds everything)');
  if (process.env.VORNIK_SOURCEMAP_FROM_SOURCE === '1') {
    if (!fs.existsSync(built)) {
      throw new Error(`vornik-sourcemap: VORNIK_SOURCEMAP_FROM_SOURCE=1 asks for a build from source, and there is none: ${BUILD_HINT}`);
    }
    return require(built);
  }
  try {
    return loadAddon(__dirname);
  } catch (error) {
    if (!nativeDoesNotFit(error)) throw error;
    if (require('./lib/wasm/node').wasmFile() !== null) return loadWasm();
    // One line that says what to do, without node-gyp-build's list of the folders it searched.
    throw new Error(`vornik-sourcemap has no prebuilt binary for ${platformName()}: ${BUILD_HINT}`); // eslint-disable-line preserve-caught-error
  }
}

module.exports = defineMergeMapsAsync(load());
