'use strict';
// c8 (through v8-to-istanbul) takes a merged map's sources from its
// sourcesContent, entry by entry: a source past the end of the list is not
// reported, a null entry is reported as an empty file, and a file is read
// from disk only when the map has no sourcesContent at all. So on a
// tsc -> rollup chain, the TypeScript lines come out where tsc embeds its
// sources (inlineSources); merged with nullContents, keepNames and
// dropUnreferenced, c8 then reports exactly the TypeScript files with their
// uncovered lines, and every source even where a map gives no content.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const ts = require('typescript');
const { rollup } = require('rollup');
const { mergeFromFile } = require('../../lib/files');

// The program: `discount` and `cents` have branches the run never takes.
const MODULES = {
  'money.ts': `export function cents(euros: number): number {
  if (euros < 0) {
    throw new Error('negative');
  }
  return euros * 100;
}
`,
  'app.ts': `import { cents } from './money';

interface Item {
  euros: number;
  count: number;
}

export function discount(total: number, rate: number): number {
  if (rate > 0.5) {
    // a discount that large is refused
    const capped: number = total / 2;
    return Math.round(capped);
  }
  return Math.round(total * (1 - rate));
}

const items: Item[] = [{ euros: 2.5, count: 2 }, { euros: 1, count: 1 }];
const total: number = items.reduce((sum: number, item: Item) => sum + cents(item.euros) * item.count, 0);
console.log(discount(total, 0.1));
`,
};

// The lines of `file` from the line after the one holding `from` to the
// line after the one holding `to`: an untaken block and its closing brace.
function block(file, from, to) {
  const lines = MODULES[file].split('\n');
  const first = lines.findIndex((line) => line.includes(from)) + 2;
  const last = lines.findIndex((line) => line.includes(to)) + 2;
  return Array.from({ length: last - first + 1 }, (_, i) => first + i);
}

function tmpDir(t) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vornik-c8-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  return dir;
}

// The bundlers of the chain's last step: tsc/app.js into dist/app.js (CommonJS)
// with its map beside it. Neither reads the maps of its inputs.
const BUNDLERS = {
  rollup: async (dir) => {
    const bundle = await rollup({ input: path.join(dir, 'tsc', 'app.js'), logLevel: 'silent' });
    await bundle.write({ file: path.join(dir, 'dist', 'app.js'), format: 'cjs', sourcemap: true });
    await bundle.close();
  },
  vite: async (dir) => {
    const vite = await import('vite');
    await vite.build({
      root: dir, configFile: false, logLevel: 'silent',
      build: {
        ssr: path.join(dir, 'tsc', 'app.js'), outDir: path.join(dir, 'dist'), sourcemap: true, minify: false,
        rollupOptions: { output: { format: 'cjs', entryFileNames: 'app.js' } },
      },
    });
  },
};

// src/*.ts through tsc into tsc/ (each with its map, its source embedded
// where `inline` has it), then `bundler` from tsc/app.js into dist/app.js.
async function build(dir, inline, bundler = 'rollup') {
  fs.mkdirSync(path.join(dir, 'src'));
  for (const [file, code] of Object.entries(MODULES)) {
    fs.writeFileSync(path.join(dir, 'src', file), code);
    const program = ts.createProgram([path.join(dir, 'src', file)], {
      target: ts.ScriptTarget.ES2019, module: ts.ModuleKind.ESNext, sourceMap: true, inlineSources: inline.includes(file),
      outDir: path.join(dir, 'tsc'), rootDir: path.join(dir, 'src'), noResolve: true, noLib: true, types: [],
    });
    assert.strictEqual(program.emit().emitSkipped, false);
  }
  await BUNDLERS[bundler](dir);
  const file = path.join(dir, 'dist', 'app.js');
  return { file, bundleMap: fs.readFileSync(`${file}.map`, 'utf8') };
}

// c8's report of a run of `file` with its map merged by `options` from the
// maps of the build (rollup's in `bundleMap`), every file of it inside `dir`:
// for each file reported (relative to `dir`), the lines of the statements
// not run.
function coverage(dir, file, bundleMap, options) {
  fs.writeFileSync(`${file}.map`, bundleMap);
  fs.writeFileSync(`${file}.map`, mergeFromFile(file, { ...options, root: dir }).toString());
  const reports = fs.mkdtempSync(path.join(dir, 'coverage-'));
  const run = spawnSync(process.execPath, [
    require.resolve('c8/bin/c8.js'), '--reporter=json', `--reports-dir=${reports}`, `--temp-directory=${path.join(reports, 'tmp')}`,
    '--exclude-after-remap=false', process.execPath, file,
  ], { cwd: dir, encoding: 'utf8' });
  assert.strictEqual(run.status, 0, run.stderr);
  assert.strictEqual(run.stdout.trim(), '540');
  const report = JSON.parse(fs.readFileSync(path.join(reports, 'coverage-final.json'), 'utf8'));
  const uncovered = {};
  for (const [reported, { statementMap, s }] of Object.entries(report)) {
    uncovered[path.relative(dir, reported)] = Object.keys(s).filter((k) => s[k] === 0)
      .map((k) => statementMap[k].start.line).sort((a, b) => a - b);
  }
  return uncovered;
}

const OPTIONS = { nullContents: true, keepNames: true, dropUnreferenced: true };
const ts_ = (file) => path.join('src', file);
const js = (file) => path.join('tsc', file);

test('c8 reports the TypeScript files of a tsc -> rollup chain merged with nullContents, keepNames and dropUnreferenced, line by line',
  async (t) => {
    const dir = tmpDir(t);
    const { file, bundleMap } = await build(dir, ['money.ts', 'app.ts']);
    const lines = {
      [ts_('app.ts')]: block('app.ts', 'if (rate > 0.5)', 'return Math.round(capped)'),
      [ts_('money.ts')]: block('money.ts', 'if (euros < 0)', 'throw new Error'),
    };
    assert.deepStrictEqual(coverage(dir, file, bundleMap, OPTIONS), lines);
    // Merged plainly, the compiled files stay among the sources with their
    // contents, and c8 reports them too, as if they had run in full.
    assert.deepStrictEqual(coverage(dir, file, bundleMap, {}), { ...lines, [js('app.js')]: [], [js('money.js')]: [] });
  });

test('with nullContents c8 reports every source, also one whose map gives no content; without it, the list ends before it',
  async (t) => {
    const dir = tmpDir(t);
    // tsc embeds money.ts, the first original, but not app.ts, the last.
    const { file, bundleMap } = await build(dir, ['money.ts']);
    const ours = coverage(dir, file, bundleMap, OPTIONS);
    assert.deepStrictEqual(Object.keys(ours).sort(), [ts_('app.ts'), ts_('money.ts')]);
    assert.deepStrictEqual(ours[ts_('money.ts')], block('money.ts', 'if (euros < 0)', 'throw new Error'));
    const shorter = coverage(dir, file, bundleMap, { keepNames: true, dropUnreferenced: true });
    assert.deepStrictEqual(Object.keys(shorter), [ts_('money.ts')]);
  });

// The README's options for a coverage tool, on a tsc -> Vite build (tsc
// embedding its sources, as c8 reads them from the map).
test('c8 reports the TypeScript files of a tsc -> Vite chain merged with the options the README gives a coverage tool',
  async (t) => {
    const dir = tmpDir(t);
    const { file, bundleMap } = await build(dir, ['money.ts', 'app.ts'], 'vite');
    // Vite writes money.ts's one-statement branch on the line of its test,
    // which c8 then counts as run: only app.ts's untaken block is left.
    const lines = {
      [ts_('app.ts')]: block('app.ts', 'if (rate > 0.5)', 'return Math.round(capped)'),
      [ts_('money.ts')]: [],
    };
    const options = { nullContents: true, dropUnreferenced: true, keepPaths: true };
    assert.deepStrictEqual(coverage(dir, file, bundleMap, options), lines);
    // Merged plainly, the compiled files are reported too, as if they had run in full.
    assert.deepStrictEqual(coverage(dir, file, bundleMap, {}), { ...lines, [js('app.js')]: [], [js('money.js')]: [] });
  });
