'use strict';
// Which build of the add-on the suites run against: the WebAssembly one when
// VORNIK_SOURCEMAP_WASM=1 (scripts/test runs every suite both ways), else the
// native one. Child processes inherit the choice through the environment.
const underWasm = process.env.VORNIK_SOURCEMAP_WASM === '1';

// Finalizers of WebAssembly objects run only when the event loop turns, so a
// loop that never yields cannot get their memory back.
const finalizersWaitForTheEventLoop = underWasm
  ? 'the WebAssembly build frees dropped maps only when the event loop turns'
  : false;

module.exports = { underWasm, finalizersWaitForTheEventLoop };
