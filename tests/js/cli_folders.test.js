'use strict';
// Builds whose files lie in several folders, or that name them by a
// bundler's URL: the merged map names each source relative to the folder it
// is written to, --source-prefix (and mergeFromFile's sourcePrefix) finds the
// files behind a URL, and lookup and view show an original line from disk
// where no map carries the source's content.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { SourceMap } = require('../..');
const { mergeFromFile } = require('../../lib/files');
const { storedSourcePath } = require('../../lib/disk/source_path');
const { cli, tmpDir, basketChain, bundleChain, commentFiles } = require('./support/cli_chains');

const dirs = [];
test.after(() => {
  for (const dir of dirs) fs.rmSync(dir, { recursive: true, force: true });
});

const A_TS = 'export function twice(n: number): number {\n  return n * 2;\n}\nconsole.log(twice(21));\n';

// src/a.ts through esbuild into src/a.js, then terser into dist/a.min.js,
// each output naming its map in a comment, as these tools write them.
async function twoFolderChain() {
  const esbuild = require('esbuild');
  const terser = require('terser');
  const dir = tmpDir(dirs);
  fs.writeFileSync(path.join(dir, 'package.json'), '{"name":"app"}\n');
  for (const folder of ['src', 'dist', 'out']) fs.mkdirSync(path.join(dir, folder));
  fs.writeFileSync(path.join(dir, 'src', 'a.ts'), A_TS);
  const compiled = esbuild.transformSync(A_TS, { loader: 'ts', sourcefile: 'a.ts', sourcemap: 'external' });
  fs.writeFileSync(path.join(dir, 'src', 'a.js'), `${compiled.code}//# sourceMappingURL=a.js.map\n`);
  fs.writeFileSync(path.join(dir, 'src', 'a.js.map'), compiled.map);
  const minified = await terser.minify({ '../src/a.js': compiled.code }, { sourceMap: { url: 'a.min.js.map' } });
  fs.writeFileSync(path.join(dir, 'dist', 'a.min.js'), minified.code);
  fs.writeFileSync(path.join(dir, 'dist', 'a.min.js.map'), minified.map);
  return dir;
}

// The merged map that a command wrote: to standard output, a file, or a
// data: URL in a copy of the output.
function writtenMap(dir, r, where) {
  if (where === 'stdout') return JSON.parse(r.stdout);
  const text = fs.readFileSync(path.join(dir, where), 'utf8');
  if (!where.endsWith('.js')) return JSON.parse(text);
  const url = /sourceMappingURL=data:application\/json;charset=utf-8;base64,(\S+)/.exec(text)[1];
  return JSON.parse(Buffer.from(url, 'base64').toString('utf8'));
}

test('chain, merge and --inline name each source relative to the folder the merged map is written to', async () => {
  const dir = await twoFolderChain();
  const plain = JSON.parse(SourceMap.mergeMaps(['dist/a.min.js.map', 'src/a.js.map']
    .map((m) => fs.readFileSync(path.join(dir, m), 'utf8'))).toString());
  // The command, where its map goes, and the folder its sources are relative to.
  const cases = [
    [['chain', 'dist/a.min.js'], 'stdout', 'dist'],
    [['chain', 'dist/a.min.js', '-o', 'out/a.map'], 'out/a.map', 'out'],
    [['chain', 'dist/a.min.js', '--url', '-o', 'dist/a.url'], 'stdout', 'dist'],
    [['chain', 'dist/a.min.js', '--inline', '-o', 'out/a.js'], 'out/a.js', 'out'],
    [['merge', 'dist/a.min.js.map', 'src/a.js.map'], 'stdout', 'dist'],
    [['merge', 'dist/a.min.js.map', 'src/a.js.map', '-o', 'out/a.map'], 'out/a.map', 'out'],
    [['merge', 'dist/a.min.js.map', 'src/a.js.map', '-o', 'a.map'], 'a.map', '.'],
  ];
  for (const [args, where, folder] of cases) {
    const what = args.join(' ');
    const r = cli(args, { cwd: dir });
    assert.strictEqual(r.status, 0, `${what}: ${r.stderr}`);
    if (args.includes('--url')) {
      const url = fs.readFileSync(path.join(dir, 'dist', 'a.url'), 'utf8');
      r.stdout = Buffer.from(url.slice(url.indexOf(',') + 1), 'base64').toString('utf8');
    }
    const map = writtenMap(dir, r, where);
    assert.deepStrictEqual(map.sources.map((s) => path.relative(dir, path.resolve(dir, folder, s))),
      [path.join('src', 'a.js'), path.join('src', 'a.ts')], what);
    assert.deepStrictEqual({ ...map, sources: null }, { ...plain, sources: null }, `${what}: only the sources move`);
  }
  const fromApi = JSON.parse(mergeFromFile(path.join(dir, 'dist', 'a.min.js')).toString());
  assert.deepStrictEqual(fromApi.sources, ['../src/a.js', '../src/a.ts'], 'mergeFromFile, relative to the file\'s map');

  const column = fs.readFileSync(path.join(dir, 'dist', 'a.min.js'), 'utf8').indexOf('2*') + 1;
  const lookup = cli(['lookup', 'dist/a.min.js', `1:${column}`], { cwd: dir });
  assert.match(lookup.stdout, /-> \.\.\/src\/a\.ts:2:\d+\n {4}2 \| return n \* 2;\n$/, lookup.stderr);
});

// The bundle of a.1.js and b.1.js (tsc's outputs, maps beside them), its map
// naming its sources by `name` (a webpack:// or /@fs/ URL, say).
async function bundleNamedBy(name) {
  const dir = tmpDir(dirs);
  await bundleChain(dir, false);
  const file = path.join(dir, 'bundle.1.js.map');
  const map = JSON.parse(fs.readFileSync(file, 'utf8'));
  fs.writeFileSync(file, JSON.stringify({ ...map, sources: map.sources.map((s) => name(dir, s)) }));
  return dir;
}

test('--source-prefix finds the files behind a bundler\'s URLs, and the merged map keeps the URLs', async () => {
  const cases = [
    ['webpack', (dir, s) => `webpack://app/./${s}`, 'webpack://app/=.'],
    ['Vite\'s /@fs/', (dir, s) => `/@fs${path.join(dir, s).split(path.sep).join('/')}`, '/@fs/=/'],
    ['a longer prefix wins', (dir, s) => `webpack://app/./${s}`, ['webpack://=/nowhere', 'webpack://app/=.']],
  ];
  for (const [what, name, prefix] of cases) {
    const dir = await bundleNamedBy(name);
    const flags = [prefix].flat().flatMap((p) => ['--source-prefix', p]);
    const without = cli(['chain', 'bundle.2.js', '--dry-run'], { cwd: dir });
    assert.deepStrictEqual(without.stdout.split('\n').filter(Boolean), ['bundle.2.js.map', 'bundle.1.js.map'], what);
    const dry = cli(['chain', 'bundle.2.js', '--dry-run', ...flags], { cwd: dir });
    assert.deepStrictEqual(dry.stdout.split('\n').filter(Boolean),
      ['bundle.2.js.map', 'bundle.1.js.map', '  a.1.js.map', '  b.1.js.map'], `${what}: ${dry.stderr}`);

    const r = cli(['chain', 'bundle.2.js', ...flags], { cwd: dir });
    assert.strictEqual(r.status, 0, `${what}: ${r.stderr}`);
    const { sources } = JSON.parse(r.stdout);
    assert.ok(sources.includes(storedSourcePath(name(dir, 'a.1.js'))), `${what}: the URL stays: ${sources}`);
    assert.ok(sources.some((s) => s.endsWith('a.ts')) && sources.some((s) => s.endsWith('b.ts')), `${what}: ${sources}`);
    const prefixes = Object.fromEntries([prefix].flat().map((p) => p.split('=')).map(([p, f]) => [p, path.resolve(dir, f)]));
    const api = mergeFromFile(path.join(dir, 'bundle.2.js'), { sourcePrefix: prefixes });
    assert.strictEqual(`${api.toString()}\n`, r.stdout, `${what}: mergeFromFile's sourcePrefix`);
  }
});

test('--source-prefix and sourcePrefix refuse what is no prefix and folder', () => {
  for (const value of ['webpack://app/', '=.', 'webpack://app/=']) {
    const r = cli(['chain', 'x.js', '--source-prefix', value]);
    assert.strictEqual(r.status, 2, value);
    assert.match(r.stderr, /--source-prefix takes <prefix>=<folder>/, value);
  }
  for (const sourcePrefix of [['webpack://=.'], { 'webpack://': 3 }, { '': '.' }, 'webpack://=.']) {
    assert.throws(() => mergeFromFile('x.js', { sourcePrefix }), { code: 'InvalidArg', message: /Option `sourcePrefix`/ });
  }
});

// The view page's data, from the page view wrote.
function pageData(file) {
  const html = fs.readFileSync(file, 'utf8');
  return JSON.parse(/<script type="application\/json" id="view-data">(.*?)<\/script>/s.exec(html)[1]);
}

test('lookup and view show the original line from disk where no map carries the source\'s content', async () => {
  const dir = tmpDir(dirs);
  fs.writeFileSync(path.join(dir, 'package.json'), '{"name":"app"}\n');
  const { maps, output } = await basketChain(dir);
  commentFiles(maps);
  const first = maps[maps.length - 1];
  const map = JSON.parse(fs.readFileSync(first, 'utf8'));
  fs.writeFileSync(first, JSON.stringify({ ...map, sourcesContent: undefined }));
  const column = fs.readFileSync(output, 'utf8').indexOf('count') + 1;
  const r0 = cli(['lookup', output, `1:${column}`], { cwd: dir });
  assert.match(r0.stdout, /-> basket\.ts:\d+:\d+\n {4}\d+ \| .*count/, r0.stderr);
  // A source that is not there shows no line.
  const kept = fs.readFileSync(path.join(dir, 'basket.ts'));
  fs.rmSync(path.join(dir, 'basket.ts'));
  const r1 = cli(['lookup', output, `1:${column}`], { cwd: dir });
  assert.match(r1.stdout, /-> basket\.ts:\d+:\d+\n$/, r1.stderr);
  fs.writeFileSync(path.join(dir, 'basket.ts'), kept);

  const page = path.join(dir, 'page.html');
  const r = cli(['view', output, '-o', page], { cwd: dir });
  assert.strictEqual(r.status, 0, r.stderr);
  const data = pageData(page);
  const index = data.sources.indexOf('basket.ts');
  assert.strictEqual(data.sourcesContent[index], fs.readFileSync(path.join(dir, 'basket.ts'), 'utf8'));
  assert.deepStrictEqual(data.fromDisk, { [index]: 'basket.ts' });
});

test('lookup says when a line is past the end of the generated file, or of the map given', () => {
  const dir = tmpDir(dirs);
  const map = JSON.stringify({ version: 3, mappings: 'AAAA;AACA', sources: ['a.js'], sourcesContent: ['x\ny\n'], names: [] });
  fs.writeFileSync(path.join(dir, 'a.min.js'), 'x\ny\n//# sourceMappingURL=a.min.js.map\n');
  fs.writeFileSync(path.join(dir, 'a.min.js.map'), map);
  const cases = [
    [['a.min.js', '3:1', '4:1'], '3:1 -> no original position\n4:1 -> line 4 is past the end of a.min.js (3 lines)\n'],
    [['a.min.js.map', '2:1', '3:1'], '2:1 -> a.js:2:1\n    2 | y\n3:1 -> line 3 is past the end of the mappings of a.min.js.map (2 lines)\n'],
  ];
  for (const [args, expected] of cases) {
    const r = cli(['lookup', ...args], { cwd: dir });
    assert.strictEqual(r.status, 0, r.stderr);
    assert.strictEqual(r.stdout, expected, args.join(' '));
  }
  const json = JSON.parse(cli(['lookup', 'a.min.js', '9:1', '--json'], { cwd: dir }).stdout);
  assert.deepStrictEqual(json, [{ line: 9, column: 1, original: null, beyond: 'line 9 is past the end of a.min.js (3 lines)' }]);
});
