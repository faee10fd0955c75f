'use strict';
// The WebAssembly build in a page (Debian's chromium, headless): loaded from
// its URL through the ES module entry (lib/wasm/browser.mjs), with an import
// map for the emnapi packages, it gives the documents and errors that Node.js
// gives, from mergeMaps and from mergeMapsAsync.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { SourceMap } = require('../..');
const { wasmFile } = require('../../lib/wasm/node');
const { launch } = require('../tools/view_browser');

const ROOT = path.join(__dirname, '..', '..');
const EXAMPLES = path.join(ROOT, 'examples');

// What the page may fetch, by path: the entry, the glue, emnapi's ES modules
// and the module itself.
function routes(wasm) {
  const emnapi = (name, file) => path.join(ROOT, 'node_modules', '@emnapi', name, 'dist', file);
  return new Map([
    ['/lib/wasm/browser.mjs', path.join(ROOT, 'lib', 'wasm', 'browser.mjs')],
    ['/lib/wasm/glue.js', path.join(ROOT, 'lib', 'wasm', 'glue.js')],
    ['/lib/merge_async.js', path.join(ROOT, 'lib', 'merge_async.js')],
    ['/emnapi/core.mjs', emnapi('core', 'emnapi-core.min.mjs')],
    ['/emnapi/runtime.mjs', emnapi('runtime', 'emnapi.min.mjs')],
    ['/emnapi/wasi-threads.mjs', emnapi('wasi-threads', 'wasi-threads.min.mjs')],
    ['/vornik_sourcemap.wasm', wasm],
  ]);
}

const PAGE = `<!doctype html>
<script type="importmap">{"imports": {"@emnapi/core": "/emnapi/core.mjs", "@emnapi/runtime": "/emnapi/runtime.mjs",
  "@emnapi/wasi-threads": "/emnapi/wasi-threads.mjs"}}</script>
<script type="module">
import { loadSourceMap } from '/lib/wasm/browser.mjs';
window.loaded = loadSourceMap('/vornik_sourcemap.wasm').then((addon) => { window.addon = addon; });
</script>`;

const TYPES = { '.mjs': 'text/javascript', '.js': 'text/javascript', '.wasm': 'application/wasm' };

function serve(files) {
  const server = http.createServer((request, response) => {
    const { pathname } = new URL(request.url, 'http://localhost');
    if (pathname === '/') {
      response.writeHead(200, { 'content-type': 'text/html' }).end(PAGE);
      return;
    }
    const file = files.get(pathname);
    if (file === undefined) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': TYPES[path.extname(file)] }).end(fs.readFileSync(file));
  });
  return new Promise((resolve) => { server.listen(0, '127.0.0.1', () => resolve(server)); });
}

const wasm = wasmFile();

test('a merge in the page gives the document that Node.js gives, and the same errors',
  { skip: wasm === null ? 'no WebAssembly build (bash scripts/build-wasm)' : false, timeout: 120000 }, async () => {
    const server = await serve(routes(wasm));
    const browser = await launch();
    try {
      const tab = await browser.newPage();
      const errors = [];
      tab.on('pageerror', (e) => errors.push(e.message));
      await tab.goto(`http://127.0.0.1:${server.address().port}/`);
      await tab.waitForFunction(() => window.loaded !== undefined);
      await tab.evaluate(() => window.loaded);
      const chain = ['cart.3.js.map', 'cart.2.js.map', 'cart.1.js.map'].map((f) => fs.readFileSync(path.join(EXAMPLES, f), 'utf8'));
      const cases = [
        ['the example chain', chain],
        ['a text with a lone surrogate and non-ASCII contents', [JSON.stringify({
          mappings: 'AAAA', sources: ['\ud800a.js'], sourcesContent: ['caf\u00e9 \u4e2d \u{1f600}'.repeat(30000)],
        })]],
        ['a malformed mappings text', [JSON.stringify({ mappings: 'AA!A' })]],
        ['an empty chain', []],
      ];
      for (const [label, texts] of cases) {
        const inPage = await tab.evaluate((given) => {
          try {
            const map = window.addon.SourceMap.mergeMaps(given);
            return { document: map.toString(), url: map.toUrl() };
          } catch (error) {
            return { code: error.code, message: error.message };
          }
        }, texts);
        const inPageAsync = await tab.evaluate(async (given) => {
          try {
            const map = await window.addon.SourceMap.mergeMapsAsync(given);
            return { document: map.toString(), url: map.toUrl() };
          } catch (error) {
            return { code: error.code, message: error.message };
          }
        }, texts);
        assert.deepStrictEqual(inPageAsync, inPage, `${label}: mergeMapsAsync`);
        let inNode;
        try {
          const map = SourceMap.mergeMaps(texts);
          inNode = { document: map.toString(), url: map.toUrl() };
        } catch (error) {
          inNode = { code: error.code, message: error.message };
        }
        assert.deepStrictEqual(inPage, inNode, label);
      }
      assert.deepStrictEqual(errors, []);
    } finally {
      await browser.close();
      server.close();
    }
  });
