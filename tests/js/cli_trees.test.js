'use strict';
// The command line on trees: `chain`, `lookup` and `view` follow every source
// of a bundle that has a map of its own, on the real trees of
// tests/tools/corpus/tree.js; and `view --open`.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const remapping = require('@jridgewell/remapping');
const { TraceMap, originalPositionFor, decodedMappings } = require('@jridgewell/trace-mapping');
const { SourceMap } = require('../..');
const { rollupTree, esbuildTree, chainTexts, treeLoader } = require('../tools/corpus/tree');
const { cli, tmpDir } = require('./support/cli_chains');

const dirs = [];
test.after(() => {
  for (const dir of dirs) fs.rmSync(dir, { recursive: true, force: true });
});

function lines(text) {
  return text.split('\n').filter(Boolean);
}

const MODULES = ['format/cents', 'money', 'tax', 'cart', 'main'];

// [name, make the tree, the maps --dry-run prints from the tree's folder].
const TREES = [
  ['rollup, then terser; every file names its map', rollupTree,
    ['dist/bundle.min.js.map', 'dist/bundle.js.map', ...MODULES.map((m) => `  tsc/${m}.js.map`)]],
  ['esbuild over the compiled files, whose maps lie beside them', esbuildTree,
    ['out/app.js.map', ...MODULES.map((m) => `  build/${m}.js.map`)]],
];

for (const [name, make, dryRun] of TREES) {
  test(`chain follows every branch of the tree (${name}) and merges what the API merges with the disk loader`, async () => {
    const tree = await make(tmpDir(dirs));
    const dry = cli(['chain', tree.output, '--dry-run'], { cwd: tree.dir });
    assert.strictEqual(dry.status, 0, dry.stderr);
    assert.deepStrictEqual(lines(dry.stdout), dryRun);
    const r = cli(['chain', tree.output], { cwd: tree.dir });
    assert.strictEqual(r.status, 0, r.stderr);
    assert.strictEqual(r.stderr, '', 'no warning about the branches');
    assert.strictEqual(r.stdout, `${SourceMap.mergeMaps(chainTexts(tree), { load: treeLoader(tree) }).toString()}\n`);
    const kept = cli(['chain', tree.output, '--keep-names', '--drop-unreferenced'], { cwd: tree.dir });
    assert.strictEqual(kept.stdout,
      `${SourceMap.mergeMaps(chainTexts(tree), { load: treeLoader(tree), keepNames: true, dropUnreferenced: true }).toString()}\n`);
  });
}

test('lookup on the minified output answers the TypeScript positions of remapping\'s map, at every segment', async () => {
  const tree = await rollupTree(tmpDir(dirs));
  const theirs = new TraceMap(remapping(chainTexts(tree), treeLoader(tree)));
  const positions = decodedMappings(new TraceMap(fs.readFileSync(path.join(tree.dir, tree.maps[0]), 'utf8')))
    .flatMap((line, row) => line.map((s) => `${row + 1}:${s[0] + 1}`));
  const r = cli(['lookup', tree.output, ...positions, '--json'], { cwd: tree.dir });
  assert.strictEqual(r.status, 0, r.stderr);
  const answers = JSON.parse(r.stdout);
  assert.ok(answers.length > 100);
  let typescript = 0;
  for (const { line, column, original } of answers) {
    const p = originalPositionFor(theirs, { line, column: column - 1 });
    const expected = p.source === null ? null : { source: p.source, line: p.line, column: p.column + 1 };
    const got = original && { source: original.source, line: original.line, column: original.column };
    assert.deepStrictEqual(got, expected, `${line}:${column}`);
    if (got && got.source.endsWith('.ts')) typescript++;
  }
  assert.strictEqual(typescript, answers.filter((a) => a.original).length, 'every answer is in the TypeScript');
});

test('chain refuses a tree whose maps lead back to a file on their path, and a loaded map that does not read, in one line', async () => {
  const cases = [
    ['a module\'s map names the bundle', (dir) => {
      const file = path.join(dir, 'tsc', 'money.js.map');
      fs.writeFileSync(file, JSON.stringify({ ...JSON.parse(fs.readFileSync(file, 'utf8')), sources: ['../dist/bundle.js'] }));
    }, /^vornik-sourcemap: tsc\/money\.js\.map: .*form a cycle: \.\.\/tsc\/money\.js -> \.\.\/dist\/bundle\.js -> \.\.\/tsc\/money\.js$/],
    ['a module\'s map is not JSON', (dir) => fs.writeFileSync(path.join(dir, 'tsc', 'tax.js.map'), '{"mappings":'),
      /^vornik-sourcemap: tsc\/tax\.js\.map: .*map of `\.\.\/tsc\/tax\.js`: /],
    ['a module names a map that is not there', (dir) => fs.rmSync(path.join(dir, 'tsc', 'cart.js.map')),
      /^vornik-sourcemap: tsc\/cart\.js: its sourceMappingURL names tsc\/cart\.js\.map, which cannot be read$/],
  ];
  for (const [what, spoil, message] of cases) {
    const tree = await rollupTree(tmpDir(dirs));
    spoil(tree.dir);
    const r = cli(['chain', tree.output], { cwd: tree.dir });
    assert.strictEqual(r.status, 1, what);
    assert.strictEqual(r.stdout, '', what);
    assert.strictEqual(lines(r.stderr).length, 1, `${what}: ${r.stderr}`);
    assert.match(r.stderr.trim(), message, what);
  }
  // --dry-run reads the maps' sources itself and refuses the cycle in the chain's words.
  const tree = await rollupTree(tmpDir(dirs));
  cases[0][1](tree.dir);
  const dry = cli(['chain', tree.output, '--dry-run'], { cwd: tree.dir });
  assert.strictEqual(dry.status, 1, dry.stderr);
  assert.strictEqual(dry.stdout, '');
  assert.deepStrictEqual(lines(dry.stderr),
    ['vornik-sourcemap: tsc/money.js.map: the tree loops (../tsc/money.js -> ../dist/bundle.js -> ../tsc/money.js), so it cannot be merged']);
});

// A folder name that a shell would take for commands.
const SHELL_WORDS = 'a&calc&|b;c$HOME`id`';

test('view --open starts the platform\'s opener on the page, with no shell between, or says in one line that it could not', async () => {
  if (process.platform !== 'linux') return;
  const tree = await rollupTree(tmpDir(dirs));
  const bin = tmpDir(dirs);
  const note = path.join(bin, 'opened');
  fs.writeFileSync(path.join(bin, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$@" > '${note}'\n`, { mode: 0o755 });
  fs.mkdirSync(path.join(tree.dir, SHELL_WORDS));
  const page = path.join(tree.dir, SHELL_WORDS, 'page&x.html');
  const url = pathToFileURL(page).href;
  const opened = cli(['view', tree.output, '-o', page, '--open'], { cwd: tree.dir, env: { PATH: bin } });
  assert.strictEqual(opened.status, 0, opened.stderr);
  assert.strictEqual(opened.stdout, `${url}\n`);
  for (let i = 0; i < 100 && !fs.existsSync(note); i++) await new Promise((resolve) => setTimeout(resolve, 20));
  assert.strictEqual(fs.readFileSync(note, 'utf8'), `${url}\n`, 'one argument, as it was given');
  assert.match(fs.readFileSync(page, 'utf8'), /src\/money\.ts/, 'the page shows the tree\'s TypeScript sources');

  const none = cli(['view', tree.output, '-o', page, '--open'], { cwd: tree.dir, env: { PATH: path.join(bin, 'none') } });
  assert.strictEqual(none.status, 0, none.stderr);
  assert.deepStrictEqual(lines(none.stderr), [`vornik-sourcemap: could not open the page with xdg-open (ENOENT); open ${url} yourself`]);
});

test('each platform\'s opener takes the page\'s URL as one argument, and each argument arrives as it was given', async () => {
  if (process.platform !== 'linux') return;
  const { opener, openPage } = require('../../lib/cli/view');
  const url = pathToFileURL(path.join('/', SHELL_WORDS, 'page&x.html')).href;
  const OPENERS = [
    ['linux', 'xdg-open', [url]],
    ['darwin', 'open', [url]],
    ['win32', 'rundll32.exe', ['url.dll,FileProtocolHandler', url]],
  ];
  const bin = tmpDir(dirs);
  for (const [platform, command, args] of OPENERS) {
    assert.deepStrictEqual(opener(url, platform), { command, args }, platform);
    // The same arguments to a stand-in that notes them, one a line; the note
    // appears whole (renamed into place), as the stand-in runs detached.
    const note = path.join(bin, `${platform}.args`);
    const recorder = path.join(bin, `${platform}-opener`);
    fs.writeFileSync(recorder, `#!/bin/sh\nprintf '%s\\n' "$@" > '${note}.part' && mv '${note}.part' '${note}'\n`, { mode: 0o755 });
    assert.strictEqual(await openPage(url, 'test', { command: recorder, args }), true, platform);
    for (let i = 0; i < 100 && !fs.existsSync(note); i++) await new Promise((resolve) => setTimeout(resolve, 20));
    assert.strictEqual(fs.readFileSync(note, 'utf8'), args.map((a) => `${a}\n`).join(''), platform);
  }
});
