'use strict';
// vornik-sourcemap/files: mergeFromFile merges what `chain` merges, from
// JavaScript, on the real trees of tests/tools/corpus/tree.js; and
// mergeFromFileAsync gives the same, reading with fs.promises.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { SourceMap } = require('../..');
const { mergeFromFile, mergeFromFileAsync } = require('../../lib/files');
const { rollupTree, esbuildTree, chainTexts, treeLoader } = require('../tools/corpus/tree');

function tmpDir(t) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vornik-files-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  return dir;
}

test('mergeFromFile merges the chain and the tree below it, as mergeMaps does with the disk loader', async (t) => {
  for (const make of [rollupTree, esbuildTree]) {
    const tree = await make(tmpDir(t));
    const output = path.join(tree.dir, tree.output);
    for (const options of [undefined, {}, { keepNames: true, dropUnreferenced: true, ignoreList: true, file: 'app.js' }]) {
      const label = `${make.name} ${JSON.stringify(options)}`;
      const expected = SourceMap.mergeMaps(chainTexts(tree), { ...options, load: treeLoader(tree) }).toString();
      const merged = mergeFromFile(output, options);
      assert.ok(merged instanceof SourceMap, label);
      assert.strictEqual(merged.toString(), expected, label);
    }
  }
});

test('mergeFromFile of a linear chain is the plain merge of its maps', () => {
  const examples = path.join(__dirname, '..', '..', 'examples');
  const texts = ['cart.3.js.map', 'cart.2.js.map', 'cart.1.js.map'].map((f) => fs.readFileSync(path.join(examples, f), 'utf8'));
  assert.strictEqual(mergeFromFile(path.join(examples, 'cart.3.js')).toString(), SourceMap.mergeMaps(texts).toString());
});

test('mergeFromFile names the file at fault, and takes no load of its own', async (t) => {
  const tree = await rollupTree(tmpDir(t));
  const output = path.join(tree.dir, tree.output);
  assert.throws(() => mergeFromFile(output, { load: () => null }), (error) => error.code === 'InvalidArg' && /`load`/.test(error.message));
  assert.throws(() => mergeFromFile(path.join(tree.dir, 'gone.js')), /gone\.js: cannot read: no such file/);
  const tax = path.join(tree.dir, 'tsc', 'tax.js.map');
  fs.writeFileSync(tax, '{"mappings":');
  assert.throws(() => mergeFromFile(output), (error) => {
    assert.strictEqual(error.code, 'GenericFailure');
    assert.strictEqual(error.source, '../tsc/tax.js');
    assert.strictEqual(error.file, tax);
    return true;
  });
  const bundle = path.join(tree.dir, 'dist', 'bundle.js.map');
  fs.writeFileSync(bundle, '{"mappings": 7}');
  assert.throws(() => mergeFromFile(output), (error) => error.input === 1 && error.file === bundle);
  fs.writeFileSync(bundle, '[');
  assert.throws(() => mergeFromFile(output), new RegExp(`^Error: ${bundle}: not a valid source map`));
});

test('vornik-sourcemap/files is the package\'s export, for require and import', async () => {
  assert.strictEqual(require('vornik-sourcemap/files').mergeFromFile, mergeFromFile);
  assert.strictEqual(require('vornik-sourcemap/files').mergeFromFileAsync, mergeFromFileAsync);
  const imported = await import('vornik-sourcemap/files');
  assert.strictEqual(imported.mergeFromFile, mergeFromFile);
  assert.strictEqual(imported.mergeFromFileAsync, mergeFromFileAsync);
});

test('mergeFromFile follows the sources of an index map at the chain\'s end', (t) => {
  const dir = tmpDir(t);
  const map = (sources, mappings = 'AAAA') => JSON.stringify({ version: 3, sources, names: [], mappings });
  const files = {
    'package.json': '{}',
    'a.js': 'a();\n//# sourceMappingURL=a.js.map\n',
    'a.js.map': map(['a.ts']),
    'app.js': 'app();\n//# sourceMappingURL=app.js.map\n',
    'app.js.map': JSON.stringify({ version: 3, sections: [{ offset: { line: 0, column: 0 }, map: JSON.parse(map(['a.js', 'b.js'], 'AAAA,CCAA')) }] }),
  };
  for (const [name, text] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), text);
  const expected = SourceMap.mergeMaps([files['app.js.map']], { load: (source) => (source === 'a.js' ? files['a.js.map'] : null) });
  assert.match(expected.toString(), /"a\.ts"/);
  assert.strictEqual(mergeFromFile(path.join(dir, 'app.js')).toString(), expected.toString());
});

// What a merge from a file gives: its document, or what it threw.
function shown(thrown) {
  const { name, code, message, input, source, file } = thrown;
  return { name, code, message, input, source, file };
}

async function bothForms(file, options) {
  let sync;
  try {
    sync = { document: mergeFromFile(file, options).toString() };
  } catch (error) {
    sync = shown(error);
  }
  let promised;
  try {
    promised = { document: (await mergeFromFileAsync(file, options)).toString() };
  } catch (error) {
    promised = shown(error);
  }
  return { sync, promised };
}

test('mergeFromFileAsync gives what mergeFromFile gives, documents and errors', async (t) => {
  for (const make of [rollupTree, esbuildTree]) {
    const tree = await make(tmpDir(t));
    const output = path.join(tree.dir, tree.output);
    for (const options of [undefined, { keepNames: true, dropUnreferenced: true, ignoreList: true, file: 'app.js' }, { maxMaps: 2 }]) {
      const { sync, promised } = await bothForms(output, options);
      assert.deepStrictEqual(promised, sync, `${make.name} ${JSON.stringify(options)}`);
    }
  }
  const tree = await rollupTree(tmpDir(t));
  const output = path.join(tree.dir, tree.output);
  const breakages = [
    ['a map of the tree that does not read', path.join(tree.dir, 'tsc', 'tax.js.map'), '{"mappings":'],
    ['a map of the chain that does not read', path.join(tree.dir, 'dist', 'bundle.js.map'), '{"mappings": 7}'],
    ['a map of the chain that is no JSON', path.join(tree.dir, 'dist', 'bundle.js.map'), '['],
  ];
  for (const [what, file, text] of breakages) {
    fs.writeFileSync(file, text);
    const { sync, promised } = await bothForms(output);
    assert.ok(sync.message, what);
    assert.deepStrictEqual(promised, sync, what);
  }
  for (const [what, file, options] of [['a file that is not there', path.join(tree.dir, 'gone.js')], ['a load', output, { load: () => null }]]) {
    const { sync, promised } = await bothForms(file, options);
    assert.ok(sync.message, what);
    assert.deepStrictEqual({ ...promised, message: promised.message.replace('mergeFromFileAsync', 'mergeFromFile') }, sync, what);
  }
  await assert.rejects(mergeFromFileAsync(7), { name: 'TypeError', message: 'mergeFromFileAsync: `file` must be a path' });
});

test('mergeFromFileAsync ends with an AbortError when its signal aborts, before the reads or during the merge', async (t) => {
  const tree = await rollupTree(tmpDir(t));
  const output = path.join(tree.dir, tree.output);
  const aborted = new AbortController();
  aborted.abort();
  await assert.rejects(mergeFromFileAsync(output, { signal: aborted.signal }), { name: 'AbortError', code: 'ABORT_ERR' });
  const later = new AbortController();
  const merging = mergeFromFileAsync(output, { signal: later.signal });
  setImmediate(() => later.abort());
  await assert.rejects(merging, { name: 'AbortError', code: 'ABORT_ERR' });
  await assert.rejects(mergeFromFileAsync(output, { signal: 'now' }), { code: 'InvalidArg', message: 'Option `signal` must be an AbortSignal' });
});

test('mergeFromFile follows the tree by the paths that keepPaths and sourceRoot give its sources', (t) => {
  const dir = tmpDir(t);
  // Line i maps to source i.
  const map = (sources, extra = {}) => JSON.stringify({
    version: 3, sources, names: [], mappings: sources.map((_, i) => (i === 0 ? 'AAAA' : 'ACAA')).join(';'), ...extra,
  });
  const files = {
    'package.json': '{}',
    'tsc/a.js': 'a();\n//# sourceMappingURL=a.js.map\n',
    'tsc/a.js.map': map(['a.ts'], { sourceRoot: '../src' }),
    'tsc/b.js': 'b();\n//# sourceMappingURL=b.js.map\n',
    'tsc/b.js.map': map(['b.ts']),
    'dist/absolute.js': 'x();\n//# sourceMappingURL=absolute.js.map\n',
    'dist/absolute.js.map': map([path.join(dir, 'tsc', 'a.js'), path.join(dir, 'tsc', 'b.js')]),
    'dist/rooted.js': 'x();\n//# sourceMappingURL=rooted.js.map\n',
    'dist/rooted.js.map': map(['a.js', 'b.js'], { sourceRoot: '../tsc' }),
  };
  fs.mkdirSync(path.join(dir, 'tsc'));
  fs.mkdirSync(path.join(dir, 'dist'));
  for (const [name, text] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), text);
  // Each source that names tsc/a.js or tsc/b.js, in whatever form mergeMaps offers it, has that file's map.
  const load = (source) => files[`tsc/${path.posix.basename(source)}.map`] ?? null;
  for (const output of ['absolute', 'rooted']) {
    for (const options of [{}, { keepPaths: true }, { sourceRoot: true }, { keepPaths: true, sourceRoot: true }]) {
      const label = `${output} ${JSON.stringify(options)}`;
      const expected = SourceMap.mergeMaps([files[`dist/${output}.js.map`]], { ...options, load }).toString();
      assert.match(expected, /a\.ts".*b\.ts"/, `${label}: the tree is followed`);
      assert.strictEqual(mergeFromFile(path.join(dir, 'dist', `${output}.js`), options).toString(), expected, label);
    }
  }
});
