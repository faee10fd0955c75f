'use strict';
// What a debugger gets from a real chain of a small TypeScript app (esbuild
// bundles it, tsc lowers the bundle, terser minifies the result): with
// keepNames the merged map has the named segments that @jridgewell/remapping
// gives the same maps, and Node.js run with --enable-source-maps on every
// pinned line prints the same trace with it as with remapping's map.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const remapping = require('@jridgewell/remapping');
const { TraceMap, decodedMappings } = require('@jridgewell/trace-mapping');
const { SourceMap } = require('../..');
const { runBundleChain } = require('../tools/corpus/chain');
const step = require('../tools/corpus/steps');
const { nodeLines } = require('../tools/node_lines');

const APP = {
  'src/money.ts': `export function formatMoney(cents: number, currency = 'EUR'): string {
  if (cents < 0) throw new RangeError(\`negative amount \${cents}\`);
  const whole = Math.floor(cents / 100);
  const rest = String(cents % 100).padStart(2, '0');
  return \`\${whole}.\${rest} \${currency}\`;
}
`,
  'src/cart.ts': `import { formatMoney } from './money';

export interface Item { name: string; cents: number; count: number }

export class Cart {
  private readonly items: Item[] = [];

  add(item: Item): this {
    this.items.push(item);
    return this;
  }

  total(): string {
    const sum = this.items.reduce((acc, item) => acc + item.cents * item.count, 0);
    return formatMoney(sum);
  }
}
`,
  'src/main.ts': `import { Cart } from './cart';

function checkout(cart: Cart): void {
  console.log(cart.total());
}

checkout(new Cart().add({ name: 'tea', cents: 450, count: 2 }));
checkout(new Cart().add({ name: 'refund', cents: -325, count: 1 }));
`,
};

async function buildApp(t) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vornik-debugger-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  for (const [file, code] of Object.entries(APP)) {
    fs.mkdirSync(path.dirname(path.join(dir, file)), { recursive: true });
    fs.writeFileSync(path.join(dir, file), code);
  }
  const made = await runBundleChain({
    dir, entry: 'src/main.ts', stem: 'app', bundle: step.esbuildBundle({ format: 'cjs' }),
    steps: [step.typescript({ target: 'es2015' }), step.terserMinify()],
  });
  return { dir, output: path.join(dir, made.output), texts: made.maps.map((m) => fs.readFileSync(path.join(dir, m), 'utf8')) };
}

// Every segment as [generated line, column, source, original line, column, name].
function segments(map) {
  const traced = new TraceMap(map);
  return decodedMappings(traced).flatMap((line, row) => line.map((s) => [
    row, s[0], s.length > 1 ? traced.sources[s[1]] : null, s[2] ?? null, s[3] ?? null, s.length > 4 ? traced.names[s[4]] : null,
  ]));
}

test('with keepNames the merged map has the named segments that remapping gives', async (t) => {
  const { texts } = await buildApp(t);
  const theirs = segments(remapping(texts.map((x) => JSON.parse(x)), () => null));
  const ours = segments(JSON.parse(SourceMap.mergeMaps(texts, { keepNames: true }).toString()));
  const named = (list) => list.filter((s) => s[5] !== null);
  assert.ok(named(theirs).length > 20, `${named(theirs).length} named segments`);
  // Remapping leaves out the segments without an original position and those
  // that repeat the position before them; ours keeps both.
  const keys = (list) => list.map((s) => JSON.stringify(s));
  const ourKeys = new Set(keys(ours));
  assert.deepStrictEqual(keys(theirs).filter((k) => !ourKeys.has(k)), []);
  assert.deepStrictEqual([...new Set(keys(named(ours)))], [...new Set(keys(named(theirs)))]);
  assert.strictEqual(named(segments(JSON.parse(SourceMap.mergeMaps(texts).toString()))).length, 0,
    'without the option a name comes only from the first step\'s map, and esbuild gives none');
});

// The frames that Node.js prints for the app's error: function name and place.
function traceOf(node, file) {
  const run = spawnSync(node, ['--enable-source-maps', file], { encoding: 'utf8' });
  assert.notStrictEqual(run.status, 0, 'the app throws');
  return run.stderr.split('\n').filter((row) => /^\s+at /.test(row) && row.includes(path.dirname(file)))
    .map((row) => row.trim().replace(path.dirname(file), '.'));
}

test('node --enable-source-maps prints the function names of remapping\'s map with keepNames and dropUnreferenced, on every line',
  async (t) => {
    const { dir, output, texts } = await buildApp(t);
    const code = fs.readFileSync(output, 'utf8').replace(/\/\/# sourceMappingURL=.*\s*$/, '');
    const write = (name, document) => {
      const file = path.join(dir, `${name}.js`);
      fs.writeFileSync(file, `${code}//# sourceMappingURL=${name}.js.map\n`);
      fs.writeFileSync(`${file}.map`, document);
      return file;
    };
    const reference = write('reference', JSON.stringify(remapping(texts.map((x) => JSON.parse(x)), () => null)));
    const merged = write('merged', SourceMap.mergeMaps(texts, { keepNames: true, dropUnreferenced: true }).toString());
    for (const { name, node } of nodeLines()) {
      const expected = traceOf(node, reference).map((row) => row.replace('reference.js', 'merged.js'));
      assert.ok(expected.some((row) => row.includes('formatMoney')) && expected.some((row) => row.includes('checkout')), expected.join('\n'));
      assert.deepStrictEqual(traceOf(node, merged), expected, name);
    }
  });
