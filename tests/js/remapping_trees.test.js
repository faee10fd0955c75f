'use strict';
// The drop-in against @jridgewell/remapping on real chains and trees, built
// by the tools themselves while the test runs: tsc, Babel and terser one
// after another; esbuild bundling, terser minifying; tsc per module bundled
// by rollup and minified by terser, and bundled by esbuild, each module's map
// loaded from disk for its source. Every input form, every option set, the
// same loader: the same result and the same loader calls.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const theirs = require('@jridgewell/remapping');
const ours = require('vornik-sourcemap/remapping');
const { FORMS, compare, inForm } = require('../tools/remapping_compare');
const { runFileChain, runBundleChain } = require('../tools/corpus/chain');
const step = require('../tools/corpus/steps');
const { MODULES, rollupTree, esbuildTree, chainTexts, treeLoader } = require('../tools/corpus/tree');
const { NO_BUNDLERS } = require('./support/bundlers');

const OPTIONS = [undefined, { decodedMappings: true }, { excludeContent: true }];


function tmpDir(t) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vornik-remapping-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  return dir;
}

// Every form and option set on `maps` (texts, last step first), the loader
// giving `load(source)` in the call's form.
function sameEverywhere(maps, load = () => null) {
  let segments = 0;
  for (const form of FORMS) {
    for (const options of OPTIONS) {
      const onLoad = (file) => {
        const text = load(file);
        return text === null ? null : inForm(text, form);
      };
      const { difference, ours: outcome } = compare(ours, theirs, { maps, form, options, onLoad });
      assert.strictEqual(difference, null, `${form}, ${JSON.stringify(options)}`);
      if (options?.decodedMappings) segments = outcome.mappings.flat().length;
    }
  }
  return segments;
}

test('a chain of tsc, Babel and terser gives remapping\'s result', async (t) => {
  const dir = tmpDir(t);
  fs.writeFileSync(path.join(dir, 'cart.ts'), MODULES['src/cart.ts'].replace(/from '\.\/.*'/g, "from 'x'"));
  const { maps } = await runFileChain({
    dir, start: 'cart.ts', stem: 'cart',
    steps: [step.typescript({ sourcesContent: true }), step.babelEnv({ targets: { chrome: '49' } }), step.terserMinify()],
  });
  const texts = maps.map((m) => fs.readFileSync(path.join(dir, m), 'utf8'));
  assert.ok(sameEverywhere(texts) > 50);
});

test('an esbuild bundle minified by terser gives remapping\'s result', { skip: NO_BUNDLERS }, async (t) => {
  const dir = tmpDir(t);
  for (const [file, text] of Object.entries(MODULES)) {
    fs.mkdirSync(path.dirname(path.join(dir, file)), { recursive: true });
    fs.writeFileSync(path.join(dir, file), text);
  }
  const { maps } = await runBundleChain({
    dir, entry: 'src/main.ts', stem: 'app',
    bundle: step.esbuildBundle({ format: 'esm', sourcesContent: true }), steps: [step.terserMinify()],
  });
  const texts = maps.map((m) => fs.readFileSync(path.join(dir, m), 'utf8'));
  assert.ok(sameEverywhere(texts) > 100);
});

for (const [name, make] of [['tsc per module, rollup, terser', rollupTree], ['tsc per module, esbuild', esbuildTree]]) {
  test(`a tree of ${name}, its modules' maps loaded from disk, gives remapping's result`, { skip: NO_BUNDLERS }, async (t) => {
    const tree = await make(tmpDir(t));
    const load = treeLoader(tree);
    const texts = chainTexts(tree);
    assert.ok(sameEverywhere(texts, (source) => load(source)) > 100);
    // Every module's map was loaded, and the result leads to the TypeScript.
    const calls = [];
    const result = ours(texts, (file, ctx) => {
      calls.push([file, ctx.depth]);
      return load(file);
    });
    assert.ok(calls.filter(([, depth]) => depth === 1).length >= 5, JSON.stringify(calls));
    assert.deepStrictEqual([...new Set(result.sources.map((s) => path.basename(s)))].sort(),
      ['cart.ts', 'cents.ts', 'main.ts', 'money.ts', 'tax.ts']);
  });
}
