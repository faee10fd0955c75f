'use strict';
// Helpers of the command-line tests: running the CLI, and small real build
// chains made with the corpus tools (tsc, Babel, terser, esbuild), written
// into a temporary folder with the comments that point at their maps.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { runFileChain, runBundleChain } = require('../../tools/corpus/chain');
const step = require('../../tools/corpus/steps');

const ROOT = path.join(__dirname, '..', '..', '..');
const CLI = path.join(ROOT, 'bin', 'vornik-sourcemap.js');
const EXAMPLES = path.join(ROOT, 'examples');

// `env`: variables in place of the process's own, such as PATH.
function cli(args, { input, cwd, env } = {}) {
  const r = spawnSync(process.execPath, [CLI, ...args], { encoding: 'utf8', input, cwd, env: env && { ...process.env, ...env } });
  return { status: r.status, stdout: r.stdout, stderr: r.stderr };
}

// A new folder, noted in `dirs` for the test file to remove.
function tmpDir(dirs) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vornik-cli-'));
  dirs.push(dir);
  return dir;
}

const CART_TS = `// A small module with a class, a loop and a template string.
export interface Line { sku: string; cents: number; count: number }

export class Basket {
  private readonly lines = new Map<string, Line>();

  add(line: Line): void {
    const known = this.lines.get(line.sku);
    if (known) known.count += line.count;
    else this.lines.set(line.sku, { ...line });
  }

  total(): number {
    let sum = 0;
    for (const line of this.lines.values()) sum += line.cents * line.count;
    return sum;
  }
}

export function label(basket: Basket): string {
  return \`total \${(basket.total() / 100).toFixed(2)}\`;
}
`;

const THREE_STEPS = () => [
  step.typescript({ target: 'es2020', sourcesContent: true }),
  step.babelEnv({ targets: { chrome: '49' } }),
  step.terserMinify(),
];

function appendComment(file, url) {
  fs.appendFileSync(file, `//# sourceMappingURL=${url}\n`);
}

// tsc, Babel and terser on basket.ts in `dir`: basket.1.js .. basket.3.js
// with their maps beside them and no comments yet. Returns the chain's maps,
// last step first, as paths.
async function basketChain(dir, stem = 'basket') {
  fs.writeFileSync(path.join(dir, `${stem}.ts`), CART_TS);
  const made = await runFileChain({ dir, start: `${stem}.ts`, stem, steps: THREE_STEPS() });
  return { maps: made.maps.map((m) => path.join(dir, m)), output: path.join(dir, made.output) };
}

// Each output names its map file in a comment.
function commentFiles(maps) {
  for (const map of maps) appendComment(map.replace(/\.map$/, ''), path.basename(map));
}

// a.ts and b.ts each through tsc, bundled by esbuild with entry.js, then
// minified by terser. When the tsc outputs name their maps, esbuild reads them
// and its map leads to the TypeScript; else only the maps beside them tell.
async function bundleChain(dir, esbuildReadsMaps) {
  fs.writeFileSync(path.join(dir, 'a.ts'), 'export function twice(n: number): number {\n  return n * 2;\n}\n');
  fs.writeFileSync(path.join(dir, 'b.ts'), 'export const greet = (who: string): string => `hello ${who}`;\n');
  for (const stem of ['a', 'b']) {
    const made = await runFileChain({ dir, start: `${stem}.ts`, stem, steps: [step.typescript({ sourcesContent: true })] });
    if (esbuildReadsMaps) appendComment(path.join(dir, made.output), `${made.output}.map`);
  }
  fs.writeFileSync(path.join(dir, 'entry.js'),
    'import { twice } from "./a.1.js";\nimport { greet } from "./b.1.js";\nconsole.log(greet(String(twice(21))));\n');
  const made = await runBundleChain({
    dir, entry: 'entry.js', stem: 'bundle', bundle: step.esbuildBundle({ sourcesContent: true }), steps: [step.terserMinify()],
  });
  commentFiles(made.maps.map((m) => path.join(dir, m)));
  return path.join(dir, made.output);
}

module.exports = { ROOT, EXAMPLES, cli, tmpDir, basketChain, bundleChain, commentFiles, appendComment };
