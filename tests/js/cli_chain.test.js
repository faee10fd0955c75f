'use strict';
// `chain`: following sourceMappingURL comments back from a generated file, on
// real chains made by tsc, Babel, terser and esbuild.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { SourceMap } = require('../..');
const {
  EXAMPLES, ROOT, cli, tmpDir, basketChain, bundleChain, commentFiles, appendComment,
} = require('./support/cli_chains');

const dirs = [];
test.after(() => {
  for (const dir of dirs) fs.rmSync(dir, { recursive: true, force: true });
});

function lines(text) {
  return text.split('\n').filter(Boolean);
}

const base64Url = (text) => `data:application/json;charset=utf-8;base64,${Buffer.from(text).toString('base64')}`;
const percentUrl = (text) => `data:application/json;charset=utf-8,${encodeURIComponent(text)}`;

// Each way of finding the maps: how to lay out the basket chain in `dir`, and
// the maps that chain must find (as --dry-run prints them, from `dir`).
const LAYOUTS = [
  ['each output names its map file', (dir) => {
    commentFiles(['basket.3.js.map', 'basket.2.js.map', 'basket.1.js.map'].map((m) => path.join(dir, m)));
    return ['basket.3.js.map', 'basket.2.js.map', 'basket.1.js.map'];
  }],
  ['no comments, each map beside its file as <file>.map', () => ['basket.3.js.map', 'basket.2.js.map', 'basket.1.js.map']],
  ['data: URLs, base64 and percent-encoded, then a map beside its file', (dir) => {
    for (const [n, url] of [[3, base64Url], [2, percentUrl]]) {
      const map = path.join(dir, `basket.${n}.js.map`);
      appendComment(path.join(dir, `basket.${n}.js`), url(fs.readFileSync(map, 'utf8')));
      fs.rmSync(map);
    }
    return ['data: URL in basket.3.js', 'data: URL in basket.2.js', 'basket.1.js.map'];
  }],
  ['a map in another folder, its source relative to that folder', (dir) => {
    moveMap(dir, 'basket.3.js.map', (map) => ({ ...map, sources: ['../basket.2.js'] }));
    return ['maps/basket.3.js.map', 'basket.2.js.map', 'basket.1.js.map'];
  }],
  ['a map in another folder whose sourceRoot leads back', (dir) => {
    moveMap(dir, 'basket.3.js.map', (map) => ({ ...map, sourceRoot: '../' }));
    return ['maps/basket.3.js.map', 'basket.2.js.map', 'basket.1.js.map'];
  }],
  ['an older //@ comment, the map named as a file: URL', (dir) => {
    fs.appendFileSync(path.join(dir, 'basket.3.js'), '//@ sourceMappingURL=nowhere.map\n');
    appendComment(path.join(dir, 'basket.3.js'), `file://${path.join(dir, 'basket.3.js.map')}`);
    return ['basket.3.js.map', 'basket.2.js.map', 'basket.1.js.map'];
  }],
];

function moveMap(dir, name, edit) {
  fs.mkdirSync(path.join(dir, 'maps'));
  const map = JSON.parse(fs.readFileSync(path.join(dir, name), 'utf8'));
  fs.writeFileSync(path.join(dir, 'maps', name), JSON.stringify(edit(map)));
  fs.rmSync(path.join(dir, name));
  appendComment(path.join(dir, name.replace(/\.map$/, '')), `maps/${name}`);
}

// The text of a map as --dry-run names it.
function mapText(dir, labelled) {
  const inFile = /^data: URL in (.*)$/.exec(labelled);
  if (!inFile) return fs.readFileSync(path.join(dir, labelled), 'utf8');
  const code = fs.readFileSync(path.join(dir, inFile[1]), 'utf8');
  const url = code.trim().split('\n').pop().slice('//# sourceMappingURL='.length);
  const data = url.slice(url.indexOf(',') + 1);
  return url.includes(';base64,') ? Buffer.from(data, 'base64').toString('utf8') : decodeURIComponent(data);
}

test('chain finds the maps of a real chain however they are named, and merges them as merge does', async () => {
  for (const [what, layout] of LAYOUTS) {
    const dir = tmpDir(dirs);
    await basketChain(dir);
    const expected = layout(dir);
    const dry = cli(['chain', 'basket.3.js', '--dry-run'], { cwd: dir });
    assert.strictEqual(dry.status, 0, `${what}: ${dry.stderr}`);
    assert.deepStrictEqual(lines(dry.stdout), expected, what);
    assert.strictEqual(dry.stderr, '', what);

    // Each source is named relative to the folder of the chain's first map; a
    // sourceRoot is joined to the sources with --source-root (the merged map has
    // none), and left out without it.
    const first = /^data: URL/.test(expected[0]) ? dir : path.dirname(path.join(dir, expected[0]));
    const resolved = (map) => map.sources.map((s) => path.relative(dir, path.resolve(first, s)));
    for (const [flags, options, rooted] of [
      [[], {}, /sourceRoot/.test(what) ? path.join('maps', 'basket.2.js') : 'basket.2.js'],
      [['--source-root'], { sourceRoot: true }, 'basket.2.js'],
    ]) {
      const merged = cli(['chain', 'basket.3.js', ...flags], { cwd: dir });
      assert.strictEqual(merged.status, 0, `${what}: ${merged.stderr}`);
      const document = JSON.parse(SourceMap.mergeMaps(expected.map((m) => mapText(dir, m)), options).toString());
      const chained = JSON.parse(merged.stdout);
      assert.deepStrictEqual({ ...chained, sources: null }, { ...document, sources: null }, `${what} ${flags}`);
      assert.deepStrictEqual(resolved(chained), [rooted, 'basket.1.js', 'basket.ts'], `${what} ${flags}`);
    }
  }
});

test('chain on the example chain lists its maps last step first and gives what merge gives', () => {
  const dry = cli(['chain', 'examples/cart.3.js', '--dry-run'], { cwd: ROOT });
  assert.strictEqual(dry.status, 0, dry.stderr);
  assert.deepStrictEqual(lines(dry.stdout), ['examples/cart.3.js.map', 'examples/cart.2.js.map', 'examples/cart.1.js.map']);
  const merge = cli(['merge', ...lines(dry.stdout)], { cwd: ROOT });
  const chain = cli(['chain', 'examples/cart.3.js'], { cwd: ROOT });
  assert.strictEqual(chain.status, 0, chain.stderr);
  assert.strictEqual(chain.stdout, merge.stdout);
  assert.strictEqual(chain.stderr, '');
});

test('chain -o, --url and --inline write the merged map, and --inline a copy of the output that carries it', async () => {
  for (const withComment of [true, false]) {
    const dir = tmpDir(dirs);
    const { maps, output } = await basketChain(dir);
    if (withComment) commentFiles(maps);
    const code = fs.readFileSync(output, 'utf8');
    const merged = SourceMap.mergeMaps(maps.map((m) => fs.readFileSync(m, 'utf8')));
    const what = withComment ? 'with comments' : 'maps beside the files';

    assert.strictEqual(cli(['chain', output, '-o', path.join(dir, 'out.map')]).status, 0, what);
    assert.strictEqual(fs.readFileSync(path.join(dir, 'out.map'), 'utf8'), merged.toString(), what);
    assert.strictEqual(cli(['chain', output, '--url']).stdout, `${merged.toUrl()}\n`, what);

    const copy = path.join(dir, 'copy.js');
    const r = cli(['chain', output, '--inline', '-o', copy]);
    assert.strictEqual(r.status, 0, `${what}: ${r.stderr}`);
    const comment = `//# sourceMappingURL=${merged.toUrl()}\n`;
    const kept = withComment ? code.slice(0, code.lastIndexOf('//# sourceMappingURL=')) : code;
    assert.strictEqual(fs.readFileSync(copy, 'utf8'), kept + comment, what);
    assert.strictEqual(fs.readFileSync(output, 'utf8'), code, `${what}: the output is left as it was`);
    // The copy's one map is the merged one, which leads to the original.
    const again = cli(['chain', copy, '--dry-run']);
    assert.deepStrictEqual(lines(again.stdout), ['data: URL in copy.js'].map((l) => l.replace('copy.js', copy)), what);
    assert.strictEqual(cli(['chain', copy]).stdout, `${merged.toString()}\n`, what);
    assert.strictEqual(cli(['chain', output, '--inline']).stdout, kept + comment, `${what}: to standard output`);
  }
});

test('chain reads the generated file from standard input, its map named relative to the working folder', async () => {
  const dir = tmpDir(dirs);
  const { maps, output } = await basketChain(dir);
  commentFiles(maps);
  const r = cli(['chain', '-', '--dry-run'], { cwd: dir, input: fs.readFileSync(output) });
  assert.strictEqual(r.status, 0, r.stderr);
  assert.deepStrictEqual(lines(r.stdout), ['basket.3.js.map', 'basket.2.js.map', 'basket.1.js.map']);
});

test('chain goes on through the sources of a bundle that have maps of their own, without a warning', async () => {
  const dir = tmpDir(dirs);
  await bundleChain(dir, false);
  const dry = cli(['chain', 'bundle.2.js', '--dry-run'], { cwd: dir });
  assert.strictEqual(dry.status, 0, dry.stderr);
  assert.strictEqual(dry.stderr, '');
  assert.deepStrictEqual(lines(dry.stdout), ['bundle.2.js.map', 'bundle.1.js.map', '  a.1.js.map', '  b.1.js.map']);

  const r = cli(['chain', 'bundle.2.js'], { cwd: dir });
  assert.strictEqual(r.status, 0, r.stderr);
  assert.strictEqual(r.stderr, '');
  const read = (m) => fs.readFileSync(path.join(dir, m), 'utf8');
  const load = (source) => ({ 'a.1.js': read('a.1.js.map'), 'b.1.js': read('b.1.js.map') })[source] ?? null;
  assert.strictEqual(r.stdout, `${SourceMap.mergeMaps(['bundle.2.js.map', 'bundle.1.js.map'].map(read), { load }).toString()}\n`);
  const { sources } = JSON.parse(r.stdout);
  assert.ok(sources.includes('a.ts') && sources.includes('b.ts'), sources.join(', '));
});

test('chain says nothing about a bundle made by a bundler that read its inputs\' maps', async () => {
  const dir = tmpDir(dirs);
  await bundleChain(dir, true);
  const r = cli(['chain', 'bundle.2.js'], { cwd: dir });
  assert.strictEqual(r.status, 0, r.stderr);
  assert.strictEqual(r.stderr, '');
  const { sources } = JSON.parse(r.stdout);
  assert.ok(sources.includes('a.ts') && sources.includes('b.ts'), sources.join(', '));
});

test('chain refuses a chain that loops, in one line that names the files', async () => {
  const cases = [
    ['the first step\'s map leads back to the final output', 'basket.1.js.map', 'basket.3.js',
      /basket\.1\.js\.map: the chain loops \(basket\.3\.js -> basket\.2\.js -> basket\.1\.js -> basket\.3\.js\)/],
    ['a map whose source is its own output', 'basket.3.js.map', 'basket.3.js',
      /basket\.3\.js\.map: the chain loops \(basket\.3\.js -> basket\.3\.js\)/],
  ];
  for (const [what, mapName, source, message] of cases) {
    const dir = tmpDir(dirs);
    const { maps } = await basketChain(dir);
    commentFiles(maps);
    const file = path.join(dir, mapName);
    fs.writeFileSync(file, JSON.stringify({ ...JSON.parse(fs.readFileSync(file, 'utf8')), sources: [source] }));
    for (const args of [['chain', 'basket.3.js'], ['chain', 'basket.3.js', '--dry-run'], ['lookup', 'basket.3.js', '1:1']]) {
      const r = cli(args, { cwd: dir });
      assert.strictEqual(r.status, 1, `${what}: ${args.join(' ')}`);
      assert.strictEqual(r.stdout, '', what);
      assert.deepStrictEqual(lines(r.stderr).length, 1, `${what}: ${r.stderr}`);
      assert.match(r.stderr, message, what);
    }
  }
});

test('chain stops with one line naming the file when a map cannot be found or read', async () => {
  const cases = [
    ['no comment and no map beside it', (dir) => fs.rmSync(path.join(dir, 'basket.3.js.map')),
      /^vornik-sourcemap: basket\.3\.js: has no sourceMappingURL comment and there is no basket\.3\.js\.map beside it$/],
    ['a comment naming a missing file', (dir) => appendComment(path.join(dir, 'basket.3.js'), 'gone.map'),
      /^vornik-sourcemap: basket\.3\.js: its sourceMappingURL names gone\.map, which cannot be read$/],
    ['a map on a web server', (dir) => appendComment(path.join(dir, 'basket.3.js'), 'https://example.com/basket.3.js.map'),
      /^vornik-sourcemap: basket\.3\.js: its map is at https:\/\/example\.com\/basket\.3\.js\.map, which is not a file on this machine$/],
    ['a data: URL that is not a map', (dir) => appendComment(path.join(dir, 'basket.3.js'), base64Url('{"version":3,')),
      /^vornik-sourcemap: data: URL in basket\.3\.js: not a valid source map/],
    ['an earlier map that is not JSON', (dir) => fs.writeFileSync(path.join(dir, 'basket.2.js.map'), '{"mappings":'),
      /^vornik-sourcemap: basket\.2\.js\.map: not a valid source map/],
  ];
  for (const [what, spoil, message] of cases) {
    const dir = tmpDir(dirs);
    await basketChain(dir);
    spoil(dir);
    const r = cli(['chain', 'basket.3.js'], { cwd: dir });
    assert.strictEqual(r.status, 1, what);
    assert.strictEqual(r.stdout, '', what);
    assert.strictEqual(lines(r.stderr).length, 1, `${what}: ${r.stderr}`);
    assert.match(r.stderr.trim(), message, what);
  }
});

test('chain\'s usage errors exit with status 2 in one line', () => {
  const output = path.join(EXAMPLES, 'cart.3.js');
  for (const args of [
    ['chain'], ['chain', output, output], ['chain', output, '--frobnicate'], ['chain', output, '--url', '--inline'],
    ['chain', output, '--dry-run', '-o', 'x.map'], ['chain', output, '-o'], ['chain', output, '-o', output],
  ]) {
    const r = cli(args);
    assert.strictEqual(r.status, 2, args.join(' '));
    assert.strictEqual(lines(r.stderr).length, 1, args.join(' '));
    assert.strictEqual(r.stdout, '', args.join(' '));
  }
});

test('chain follows CSS\'s /*# */ comments, and --inline keeps their style', () => {
  const esbuild = require('esbuild');
  const dir = tmpDir(dirs);
  let code = '.cart {\n  color: red;\n  & .line { margin: 0 auto; }\n}\n';
  fs.writeFileSync(path.join(dir, 'cart.css'), code);
  let input = 'cart.css';
  for (const [n, options] of [[1, { target: 'chrome80' }], [2, { minify: true }]]) {
    const out = esbuild.transformSync(code, { loader: 'css', sourcefile: input, sourcemap: 'external', ...options });
    code = `${out.code}/*# sourceMappingURL=cart.${n}.css.map */\n`;
    fs.writeFileSync(path.join(dir, `cart.${n}.css`), code);
    fs.writeFileSync(path.join(dir, `cart.${n}.css.map`), out.map);
    input = `cart.${n}.css`;
  }
  const dry = cli(['chain', 'cart.2.css', '--dry-run'], { cwd: dir });
  assert.deepStrictEqual(lines(dry.stdout), ['cart.2.css.map', 'cart.1.css.map'], dry.stderr);
  const merged = SourceMap.mergeMaps(lines(dry.stdout).map((m) => fs.readFileSync(path.join(dir, m), 'utf8')));
  const copy = cli(['chain', 'cart.2.css', '--inline'], { cwd: dir });
  assert.strictEqual(copy.status, 0, copy.stderr);
  assert.strictEqual(copy.stdout, code.replace('cart.2.css.map', merged.toUrl()));
  assert.ok(copy.stdout.endsWith(`/*# sourceMappingURL=${merged.toUrl()} */\n`));
});
