'use strict';
// Builds real trees of maps: TypeScript modules compiled one file and one map
// per module by tsc, then bundled by a bundler that does not read its inputs'
// maps, so that the bundle's map has one source per compiled module, each of
// which has a map of its own.
//
//   rollupTree:  src/*.ts -tsc-> tsc/*.js(.map) -rollup-> dist/bundle.js(.map) -terser-> dist/bundle.min.js(.map)
//   esbuildTree: src/*.ts -tsc-> build/*.js(.map) -esbuild-> out/app.js(.map)
//
// Every file ends with the sourceMappingURL comment its tool writes, except
// the modules esbuild bundles: esbuild reads an input's comment and would
// merge that map itself, so those files go without it and their maps lie
// beside them, where only a loader looks.
const fs = require('node:fs');
const path = require('node:path');
const ts = require('typescript');
const esbuild = require('esbuild');
const terser = require('terser');
const { readRules } = require('../../../lib/disk/read');
const { mapOfSource } = require('../../../lib/disk/find');

// Five modules: main imports cart and money, cart imports money and tax, and
// money has a sub-import of its own (format/cents). A negative amount throws
// in money.ts, under two frames of the other modules.
const MODULES = {
  'src/main.ts': `import { Cart } from './cart.js';
import { formatMoney } from './money.js';

function checkout(cart: Cart): void {
  console.log(cart.total(), formatMoney(cart.count() * 5));
}

checkout(new Cart().add({ name: 'tea', cents: 450, count: 2 }));
checkout(new Cart().add({ name: 'refund', cents: -3250, count: 1 }));
`,
  'src/cart.ts': `import { formatMoney } from './money.js';
import { taxFor } from './tax.js';

export interface Item { name: string; cents: number; count: number }

export class Cart {
  private readonly items: Item[] = [];

  add(item: Item): this {
    this.items.push(item);
    return this;
  }

  count(): number {
    return this.items.reduce((n, item) => n + item.count, 0);
  }

  total(): string {
    const net = this.items.reduce((acc, item) => acc + item.cents * item.count, 0);
    return formatMoney(net + taxFor(net));
  }
}
`,
  'src/money.ts': `import { padCents } from './format/cents.js';

export function formatMoney(cents: number, currency = 'EUR'): string {
  if (cents < 0) {
    throw new RangeError(\`negative amount \${cents}\`);
  }
  const whole = Math.floor(cents / 100);
  return \`\${whole}.\${padCents(cents % 100)} \${currency}\`;
}
`,
  'src/tax.ts': `const RATE_PERCENT = 19;

export function taxFor(cents: number): number {
  return Math.round((cents * RATE_PERCENT) / 100);
}
`,
  'src/format/cents.ts': `export const padCents = (cents: number): string =>
  String(Math.abs(cents)).padStart(2, '0');
`,
};

function writeModules(dir, modules = MODULES) {
  // A project's package.json: the disk tools read no file above it.
  fs.writeFileSync(path.join(dir, 'package.json'), '{ "private": true }\n');
  for (const [file, code] of Object.entries(modules)) {
    fs.mkdirSync(path.dirname(path.join(dir, file)), { recursive: true });
    fs.writeFileSync(path.join(dir, file), code);
  }
}

// tsc over src/, one .js and one .js.map per module into `outDir` (the maps
// name their module as ../src/<module>.ts, relative to the map).
function compileModules(dir, outDir) {
  const files = Object.keys(MODULES).filter((f) => f.endsWith('.ts')).map((f) => path.join(dir, f));
  const program = ts.createProgram(files, {
    target: ts.ScriptTarget.ES2020,
    module: ts.ModuleKind.ES2020,
    moduleResolution: ts.ModuleResolutionKind.Bundler,
    rootDir: path.join(dir, 'src'),
    outDir: path.join(dir, outDir),
    sourceMap: true,
    strict: true,
    skipLibCheck: true,
    types: [],
  });
  const emitted = program.emit();
  if (emitted.emitSkipped) throw new Error('tsc emitted nothing');
  return Object.keys(MODULES).map((f) => path.join(outDir, path.relative('src', f)).replace(/\.ts$/, '.js'));
}

// rollup without a plugin (it does not read its inputs' maps), then terser.
// Returns the paths (relative to dir) of the minified output and its map and
// of the bundle's map: the minified output runs under node.
async function rollupTree(dir) {
  // Required here: rollup loads its native binary as it is required, which
  // fails where only another platform's is installed (under Wine), and a
  // suite that needs only MODULES runs there.
  const rollup = require('rollup');
  writeModules(dir);
  const modules = compileModules(dir, 'tsc');
  const bundle = await rollup.rollup({ input: path.join(dir, 'tsc', 'main.js'), logLevel: 'silent' });
  await bundle.write({ file: path.join(dir, 'dist', 'bundle.js'), format: 'cjs', sourcemap: true });
  await bundle.close();
  const code = fs.readFileSync(path.join(dir, 'dist', 'bundle.js'), 'utf8');
  const min = await terser.minify({ 'bundle.js': code }, {
    compress: { passes: 1 },
    mangle: true,
    format: { comments: false },
    sourceMap: { filename: 'bundle.min.js', url: 'bundle.min.js.map', includeSources: false },
  });
  fs.writeFileSync(path.join(dir, 'dist', 'bundle.min.js'), `${min.code}\n`);
  fs.writeFileSync(path.join(dir, 'dist', 'bundle.min.js.map'), min.map);
  return {
    dir,
    root: path.join(dir, 'dist'),
    output: 'dist/bundle.min.js',
    maps: ['dist/bundle.min.js.map', 'dist/bundle.js.map'],
    modules,
  };
}

// esbuild bundling the compiled modules as plain files (their comments
// dropped, their maps beside them) with --sourcemap.
function esbuildTree(dir) {
  writeModules(dir);
  const modules = compileModules(dir, 'build');
  for (const module of modules) {
    const file = path.join(dir, module);
    fs.writeFileSync(file, fs.readFileSync(file, 'utf8').replace(/\n?\/\/# sourceMappingURL=\S*\s*$/, '\n'));
  }
  esbuild.buildSync({
    entryPoints: [path.join(dir, 'build', 'main.js')],
    outfile: path.join(dir, 'out', 'app.js'),
    absWorkingDir: dir,
    bundle: true,
    platform: 'node',
    format: 'cjs',
    sourcemap: true,
    logLevel: 'silent',
  });
  return { dir, root: path.join(dir, 'out'), output: 'out/app.js', maps: ['out/app.js.map'], modules };
}

// The texts of a tree's chain maps, last step first.
function chainTexts(tree) {
  return tree.maps.map((m) => fs.readFileSync(path.join(tree.dir, m), 'utf8'));
}

// The disk loader for a tree's sources, which its root map names relative to
// its folder: the map of the file that each path offered names against that
// folder, or null. Both mergeMaps and remapping resolve a loaded map's sources
// against the source it was loaded for, so on these trees, whose maps lie
// beside their files, every path they offer is relative to that folder.
// `calls` (when given) collects each [source, context] it is asked.
function treeLoader(tree, calls = null) {
  const rules = readRules({ root: tree.dir });
  return (source, context) => {
    if (calls) calls.push([source, context]);
    const found = mapOfSource(source, tree.root, rules);
    return found === null ? null : found.map.text;
  };
}

module.exports = { MODULES, rollupTree, esbuildTree, chainTexts, treeLoader };
