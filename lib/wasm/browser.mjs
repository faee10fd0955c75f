// The add-on in a browser (or any host with WebAssembly and ES modules): the
// WebAssembly build that Node.js loads where no native binary fits, from the
// URL of its file (prebuilds/wasm32-wasi/vornik_sourcemap.wasm in the
// package). The emnapi packages are imported by name, as a bundler or an
// import map resolves them.
//
//   import { loadSourceMap } from 'vornik-sourcemap/wasm';
//   import wasmUrl from 'vornik-sourcemap/wasm/vornik_sourcemap.wasm?url';  // Vite; esbuild: --loader:.wasm=file
//   const { SourceMap } = await loadSourceMap(wasmUrl);
//   SourceMap.mergeMaps([last, first]).toString();
//   (await SourceMap.mergeMapsAsync([last, first])).toString();
import { createNapiModule } from '@emnapi/core';
import { getDefaultContext } from '@emnapi/runtime';
import './glue.js';
import '../merge_async.js';

// A new instance of the add-on from the module at `url` (a URL, a string or a
// Response); resolves to its exports, { SourceMap }, with
// SourceMap.mergeMapsAsync defined as in Node.js.
export async function loadSourceMap(url, { maximumBytes } = {}) {
  const { prepare } = globalThis.vornikSourcemapWasmGlue;
  const response = url instanceof Response ? url : fetch(url);
  const module = await WebAssembly.compileStreaming(response);
  const setup = prepare({
    emnapiCore: { createNapiModule },
    emnapiRuntime: { getDefaultContext },
    module,
    maximumBytes,
    filename: String(url instanceof Response ? url.url : url),
  });
  const instance = await WebAssembly.instantiate(module, setup.imports);
  return globalThis.vornikSourcemapMergeAsync.defineMergeMapsAsync(setup.finish(instance));
}
