'use strict';
// The one-line swap: an application's `overrides` entry points
// @jridgewell/remapping and @ampproject/remapping at the drop-in
// (packages/remapping, packed beside the package), and the tools that require
// remapping from node_modules then run on it. Two copies of one small app,
// installed from the registry (npm's cache first), stock and swapped, build
// the same maps:
// - Svelte's compiler, run by Vite with a TypeScript preprocessor, combines
//   the preprocessor's map with its own through remapping;
// - @babel/core given an input source map merges it through remapping when a
//   plugin prints the code itself (without one, @babel/generator maps through
//   the input map on its own, and remapping is not called);
// - Vite's own combining of maps is bundled into Vite (8.4.6 inlines
//   remapping 2.3.5), so no override reaches it: checked here, for the
//   record, on the version pinned.
// The build times, stock and swapped, are reported, not asserted.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawn, spawnSync } = require('node:child_process');
const ts = require('typescript');
const { packPackage } = require('../tools/pack_package');

const ROOT = path.resolve(__dirname, '..', '..');
const VERSIONS = {
  vite: '8.4.6', svelte: '5.65.0', '@sveltejs/vite-plugin-svelte': '7.4.0', '@babel/core': '7.29.21',
  '@ampproject/remapping': '2.3.0',
};
const ROUNDS = 3;

const APP_FILES = {
  'index.html': '<!doctype html>\n<html><body><div id="app"></div><script type="module" src="/src/main.ts"></script></body></html>\n',
  'src/main.ts': `import { mount } from 'svelte';
import Cart from './Cart.svelte';
import { formatMoney } from './money';

mount(Cart, { target: document.getElementById('app')!, props: { format: formatMoney } });
`,
  'src/money.ts': `export function formatMoney(cents: number, currency = 'EUR'): string {
  const whole = Math.floor(cents / 100);
  return \`\${whole}.\${String(cents % 100).padStart(2, '0')} \${currency}\`;
}
`,
  'src/Cart.svelte': `<script lang="ts">
  interface Item { name: string; cents: number }
  let { format }: { format: (cents: number) => string } = $props();
  let items: Item[] = $state([{ name: 'tea', cents: 450 }, { name: 'cake', cents: 1299 }]);
  const total = $derived(items.reduce((sum: number, item: Item) => sum + item.cents, 0));
</script>

<ul>
  {#each items as item}
    <li>{item.name}: {format(item.cents)}</li>
  {/each}
</ul>
<p>Total: {format(total)}</p>
`,
  'vite.config.mjs': `import { svelte, vitePreprocess } from '@sveltejs/vite-plugin-svelte';

export default {
  logLevel: 'silent',
  build: { sourcemap: true, minify: false },
  plugins: [svelte({ preprocess: vitePreprocess() })],
};
`,
  // A package of the app's that requires remapping by its older name.
  'uses-amp/package.json': JSON.stringify({ name: 'uses-amp', version: '1.0.0', dependencies: { '@ampproject/remapping': VERSIONS['@ampproject/remapping'] } }),
  'uses-amp/index.js': "module.exports = require('@ampproject/remapping');\n",
  // Preloaded: counts the calls of each remapping function the process requires.
  'count.cjs': `const Module = require('node:module');
const load = Module._load;
const calls = {};
Module._load = function (request, parent, isMain) {
  const exported = load.apply(this, arguments);
  if (typeof exported !== 'function' || exported.name !== 'remapping' || exported.counted) return exported;
  const file = Module._resolveFilename(request, parent, isMain);
  const counted = function remapping(...args) { calls[file] = (calls[file] || 0) + 1; return exported.apply(this, args); };
  counted.counted = true;
  return counted;
};
process.on('exit', () => require('node:fs').writeFileSync(process.env.COUNT_FILE, JSON.stringify(calls)));
`,
  // Babel given an input source map, with a plugin that prints the code
  // itself (as recast or prettier would): Babel merges that plugin's map with
  // the input map through remapping. Prints the maps and the time.
  'babel.cjs': `const fs = require('node:fs');
const babel = require('@babel/core');
const input = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const printer = () => ({
  visitor: { Identifier(path) { if (path.node.name === 'whole') path.node.name = 'units'; } },
  generatorOverride(ast, options, code, generate) {
    const printed = generate(ast, { ...options, inputSourceMap: undefined }, code);
    return { code: printed.code, map: printed.map };
  },
});
const run = (plugins) => babel.transformSync(input.code, {
  filename: 'money.js', babelrc: false, configFile: false, sourceMaps: true, inputSourceMap: input.map, plugins,
}).map;
const started = process.hrtime.bigint();
let maps;
for (let i = 0; i < 50; i++) maps = { printer: run([printer]), generator: run([]) };
maps.ms = Number(process.hrtime.bigint() - started) / 1e6 / 50;
process.stdout.write(JSON.stringify(maps));
`,
};

function packageJson(swapped, tarballs) {
  const dependencies = Object.fromEntries(['vite', 'svelte', '@sveltejs/vite-plugin-svelte', '@babel/core']
    .map((name) => [name, VERSIONS[name]]));
  dependencies['uses-amp'] = 'file:./uses-amp';
  const json = { name: swapped ? 'swapped-app' : 'stock-app', private: true, dependencies };
  if (swapped) {
    // The one line per name; `$` takes the direct dependency's spec, which
    // here is a tarball: from the registry it is "npm:vornik-sourcemap-remapping@^0.1.0".
    dependencies['vornik-sourcemap'] = `file:${tarballs.main}`;
    dependencies['vornik-sourcemap-remapping'] = `file:${tarballs.remapping}`;
    json.overrides = {
      '@jridgewell/remapping': '$vornik-sourcemap-remapping',
      '@ampproject/remapping': '$vornik-sourcemap-remapping',
    };
  }
  return json;
}

function install(dir) {
  return new Promise((resolve, reject) => {
    const child = spawn('npm', ['install', '--prefer-offline', '--no-audit', '--no-fund', '--ignore-scripts', '--loglevel=error'],
      { cwd: dir, stdio: ['ignore', 'pipe', 'pipe'] });
    let output = '';
    child.stdout.on('data', (d) => { output += d; });
    child.stderr.on('data', (d) => { output += d; });
    child.on('error', reject);
    child.on('close', (status) => (status === 0 ? resolve() : reject(new Error(`npm install in ${dir} failed:\n${output}`))));
  });
}

function run(dir, args, env = {}) {
  const result = spawnSync(process.execPath, args, { cwd: dir, encoding: 'utf8', env: { ...process.env, ...env }, maxBuffer: 64 << 20 });
  assert.strictEqual(result.status, 0, `${args.join(' ')} in ${dir}:\n${result.stdout}\n${result.stderr}`);
  return result.stdout;
}

// Builds the app with Vite; gives its maps, the calls of each remapping, and the time.
function build(dir) {
  fs.rmSync(path.join(dir, 'dist'), { recursive: true, force: true });
  const countFile = path.join(dir, 'calls.json');
  const started = process.hrtime.bigint();
  run(dir, ['--require', './count.cjs', 'node_modules/vite/bin/vite.js', 'build'], { COUNT_FILE: countFile });
  const ms = Number(process.hrtime.bigint() - started) / 1e6;
  const assets = path.join(dir, 'dist', 'assets');
  const maps = Object.fromEntries(fs.readdirSync(assets).filter((f) => f.endsWith('.map'))
    .map((f) => [f, fs.readFileSync(path.join(assets, f), 'utf8')]));
  return { maps, calls: JSON.parse(fs.readFileSync(countFile, 'utf8')), ms };
}

const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];
const w = {};

test.before(async () => {
  w.dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vornik-swap-'));
  const packDir = path.join(w.dir, 'pack');
  fs.mkdirSync(packDir);
  const started = Date.now();
  const tarballs = {
    main: path.join(packDir, packPackage(packDir).filename),
    remapping: path.join(packDir, packPackage(packDir, path.join(ROOT, 'packages', 'remapping')).filename),
  };
  w.packMs = Date.now() - started;
  for (const kind of ['stock', 'swapped']) {
    const app = path.join(w.dir, kind);
    for (const [file, text] of Object.entries(APP_FILES)) {
      fs.mkdirSync(path.dirname(path.join(app, file)), { recursive: true });
      fs.writeFileSync(path.join(app, file), text);
    }
    fs.writeFileSync(path.join(app, 'package.json'), JSON.stringify(packageJson(kind === 'swapped', tarballs), null, 2));
    w[kind] = app;
  }
  const installing = Date.now();
  await Promise.all([install(w.stock), install(w.swapped)]);
  w.installMs = Date.now() - installing;
  // The input of Babel: money.ts compiled by tsc, with its map.
  const compiled = ts.transpileModule(APP_FILES['src/money.ts'], {
    fileName: 'money.ts', compilerOptions: { target: ts.ScriptTarget.ES2019, sourceMap: true },
  });
  w.babelInput = path.join(w.dir, 'money.tsc.json');
  fs.writeFileSync(w.babelInput, JSON.stringify({
    code: compiled.outputText.replace(/\n\/\/# sourceMappingURL=.*$/, '\n'), map: JSON.parse(compiled.sourceMapText),
  }));
});

test.after(() => fs.rmSync(w.dir, { recursive: true, force: true }));

test('the override makes both names of remapping, wherever a package requires them, the drop-in', (t) => {
  t.diagnostic(`packing ${w.packMs} ms, installing both apps ${w.installMs} ms`);
  const probe = `
    const { createRequire } = require('node:module');
    const from = (pkg) => createRequire(require.resolve(pkg));
    const dropIn = require('vornik-sourcemap/remapping');
    process.stdout.write(JSON.stringify([
      from('@babel/core')('@jridgewell/remapping') === dropIn,
      from('svelte/package.json')('@jridgewell/remapping') === dropIn,
      require('uses-amp') === dropIn,
    ]));`;
  assert.deepStrictEqual(JSON.parse(run(w.swapped, ['-e', probe])), [true, true, true]);
  const own = `
    const { createRequire } = require('node:module');
    const from = (pkg) => createRequire(require.resolve(pkg));
    process.stdout.write(JSON.stringify([
      from('@babel/core')('@jridgewell/remapping/package.json').name,
      from('uses-amp')('@ampproject/remapping/package.json').name,
    ]));`;
  assert.deepStrictEqual(JSON.parse(run(w.stock, ['-e', own])), ['@jridgewell/remapping', '@ampproject/remapping']);
});

test('Vite with Svelte builds the same maps stock and swapped, the swapped one through the drop-in', (t) => {
  const stock = [];
  const swapped = [];
  for (let round = 0; round < ROUNDS; round++) {
    stock.push(build(w.stock));
    swapped.push(build(w.swapped));
  }
  assert.ok(Object.keys(stock[0].maps).length > 0, 'the build wrote a map');
  for (const result of swapped) assert.deepStrictEqual(result.maps, stock[0].maps);
  const dropIn = path.join(w.swapped, 'node_modules', 'vornik-sourcemap', 'lib', 'remapping.js');
  assert.ok(swapped[0].calls[dropIn] > 0, `the drop-in was called: ${JSON.stringify(swapped[0].calls)}`);
  const map = JSON.parse(Object.values(stock[0].maps)[0]);
  assert.ok(map.sources.some((source) => source.endsWith('Cart.svelte')), map.sources.join(', '));
  t.diagnostic(`vite build, median of ${ROUNDS}: stock ${median(stock.map((r) => r.ms)).toFixed(0)} ms, ` +
    `swapped ${median(swapped.map((r) => r.ms)).toFixed(0)} ms (${swapped[0].calls[dropIn]} drop-in calls a build)`);
  // Vite's own combining of maps does not come from node_modules.
  const vite = path.join(w.stock, 'node_modules', 'vite');
  assert.ok(!Object.keys(JSON.parse(fs.readFileSync(path.join(vite, 'package.json'), 'utf8')).dependencies).some((d) => /remapping/.test(d)));
  const chunks = path.join(vite, 'dist', 'node', 'chunks');
  assert.ok(fs.readdirSync(chunks).some((f) => fs.readFileSync(path.join(chunks, f), 'utf8').includes('must have exactly one source file')),
    'Vite carries remapping inside its own bundle');
});

test('Babel given an input source map gives the same map stock and swapped', (t) => {
  const stock = JSON.parse(run(w.stock, ['babel.cjs', w.babelInput]));
  const countFile = path.join(w.swapped, 'babel-calls.json');
  const swapped = JSON.parse(run(w.swapped, ['--require', './count.cjs', 'babel.cjs', w.babelInput], { COUNT_FILE: countFile }));
  assert.deepStrictEqual(swapped.printer, stock.printer);
  assert.deepStrictEqual(swapped.generator, stock.generator);
  assert.deepStrictEqual(stock.printer.sources, ['money.ts']);
  const calls = JSON.parse(fs.readFileSync(countFile, 'utf8'));
  // 50 runs with the printing plugin, each one merge; none without it.
  assert.deepStrictEqual(Object.values(calls), [50]);
  t.diagnostic(`Babel, a transform with the printing plugin and one without: stock ${stock.ms.toFixed(2)} ms, swapped ${swapped.ms.toFixed(2)} ms`);
});
