'use strict';
// The browser build as a web app takes it: imported by name from an
// installed package, bundled by esbuild (the .wasm through its file loader)
// and by Vite (through ?url), served with the .wasm as application/wasm, and
// run in Debian's chromium, headless. The page's document is Node's.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { SourceMap } = require('../..');
const { wasmFile } = require('../../lib/wasm/node');
const { launch } = require('../tools/view_browser');

const ROOT = path.join(__dirname, '..', '..');
const EXAMPLES = path.join(ROOT, 'examples');

// The app's entry for each bundler: the recipes of docs/platforms.md.
const ESBUILD_MAIN = `import { loadSourceMap } from 'vornik-sourcemap/wasm';
import wasmUrl from 'vornik-sourcemap/wasm/vornik_sourcemap.wasm';

const { SourceMap } = await loadSourceMap(new URL(wasmUrl, import.meta.url));
window.merge = async (texts) => {
  const merged = SourceMap.mergeMaps(texts).toString();
  const promised = (await SourceMap.mergeMapsAsync(texts)).toString();
  return promised === merged ? merged : \`mergeMapsAsync gave another document: \${promised}\`;
};
`;
const VITE_MAIN = `import { loadSourceMap } from 'vornik-sourcemap/wasm';
import wasmUrl from 'vornik-sourcemap/wasm/vornik_sourcemap.wasm?url';

const { SourceMap } = await loadSourceMap(wasmUrl);
window.merge = async (texts) => {
  const merged = SourceMap.mergeMaps(texts).toString();
  const promised = (await SourceMap.mergeMapsAsync(texts)).toString();
  return promised === merged ? merged : \`mergeMapsAsync gave another document: \${promised}\`;
};
`;

// A web app in `dir` with the package installed as npm lays it out: the
// files of its browser entry and the module under node_modules/, beside
// emnapi's packages (links to this checkout's).
function makeApp(dir, wasm) {
  const modules = path.join(dir, 'node_modules');
  const pkg = path.join(modules, 'vornik-sourcemap');
  fs.mkdirSync(path.join(pkg, 'lib', 'wasm'), { recursive: true });
  fs.mkdirSync(path.join(pkg, 'prebuilds', 'wasm32-wasi'), { recursive: true });
  fs.mkdirSync(path.join(modules, '@emnapi'));
  fs.copyFileSync(path.join(ROOT, 'package.json'), path.join(pkg, 'package.json'));
  for (const file of ['wasm/browser.mjs', 'wasm/glue.js', 'merge_async.js']) {
    fs.copyFileSync(path.join(ROOT, 'lib', file), path.join(pkg, 'lib', file));
  }
  fs.copyFileSync(wasm, path.join(pkg, 'prebuilds', 'wasm32-wasi', 'vornik_sourcemap.wasm'));
  for (const name of ['core', 'runtime', 'wasi-threads']) {
    fs.symlinkSync(path.join(ROOT, 'node_modules', '@emnapi', name), path.join(modules, '@emnapi', name));
  }
  fs.symlinkSync(path.join(ROOT, 'node_modules', 'tslib'), path.join(modules, 'tslib'));
  fs.writeFileSync(path.join(dir, 'esbuild-main.js'), ESBUILD_MAIN);
  fs.writeFileSync(path.join(dir, 'vite-main.js'), VITE_MAIN);
  fs.writeFileSync(path.join(dir, 'index.html'), '<!doctype html>\n<script type="module" src="./vite-main.js"></script>\n');
}

// Each bundler's build of the app into `out`, a folder a server can serve.
const BUILDS = [
  ['esbuild --bundle --loader:.wasm=file', async (dir, out) => {
    await require('esbuild').build({
      absWorkingDir: dir, entryPoints: ['esbuild-main.js'], bundle: true, format: 'esm', outdir: out,
      loader: { '.wasm': 'file' }, logLevel: 'silent',
    });
    fs.writeFileSync(path.join(out, 'index.html'), '<!doctype html>\n<script type="module" src="./esbuild-main.js"></script>\n');
  }],
  ['vite build, the module imported with ?url', async (dir, out) => {
    const vite = await import('vite');
    await vite.build({ root: dir, configFile: false, logLevel: 'silent', build: { outDir: out, emptyOutDir: true } });
  }],
];

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

// Serves the files of `dir`, each with its content type.
function serve(dir) {
  const server = http.createServer((request, response) => {
    const { pathname } = new URL(request.url, 'http://localhost');
    const file = path.join(dir, pathname === '/' ? 'index.html' : pathname);
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': TYPES[path.extname(file)] ?? 'application/octet-stream' }).end(fs.readFileSync(file));
  });
  return new Promise((resolve) => { server.listen(0, '127.0.0.1', () => resolve(server)); });
}

const wasm = wasmFile();
const skip = process.platform !== 'linux' ? 'the browser is Debian\'s chromium'
  : wasm === null ? 'no WebAssembly build (bash scripts/build-wasm)' : false;

test('an app bundled by esbuild or Vite loads the module from the package and merges, sync and async, as Node.js does', { skip, timeout: 120000 }, async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vornik-bundlers-'));
  const browser = await launch();
  try {
    makeApp(dir, wasm);
    const chain = ['cart.3.js.map', 'cart.2.js.map', 'cart.1.js.map'].map((f) => fs.readFileSync(path.join(EXAMPLES, f), 'utf8'));
    const expected = SourceMap.mergeMaps(chain).toString();
    for (const [what, build] of BUILDS) {
      const out = path.join(dir, `out-${BUILDS.findIndex(([name]) => name === what)}`);
      await build(dir, out);
      const served = [];
      const server = await serve(out);
      try {
        const tab = await browser.newPage();
        const errors = [];
        tab.on('pageerror', (e) => errors.push(e.message));
        tab.on('response', (r) => served.push([new URL(r.url()).pathname, r.status(), r.headers()['content-type']]));
        await tab.goto(`http://127.0.0.1:${server.address().port}/`);
        await tab.waitForFunction(() => typeof window.merge === 'function', null, { timeout: 30000 });
        assert.strictEqual(await tab.evaluate((texts) => window.merge(texts), chain), expected, what);
        assert.deepStrictEqual(errors, [], what);
        const module = served.filter(([pathname]) => pathname.endsWith('.wasm'));
        assert.strictEqual(module.length, 1, `${what}: the module is fetched once: ${JSON.stringify(served)}`);
        assert.deepStrictEqual(module[0].slice(1), [200, 'application/wasm'], what);
        await tab.close();
      } finally {
        server.close();
      }
    }
  } finally {
    await browser.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
