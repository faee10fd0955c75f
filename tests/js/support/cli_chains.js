'use strict';
// Helpers of the command-line tests: running the CLI, and small real build
// chains made with the corpus tools (tsc, Babel, terser, esbuild), written
// into a temporary folder with the comments that point at their maps.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { runFileChain } = require('../../../scripts/corpus/chain');
const step = require('../../../scripts/corpus/steps');

const ROOT = path.join(__dirname, '..', '..', '..');
const CLI = path.join(ROOT, 'bin', 'vornik-sourcemap.js');
const EXAMPLES = path.join(ROOT, 'examples');

function cli(args, { input, cwd } = {}) {
  const r = spawnSync(process.execPath, [CLI, ...args], { encoding: 'utf8', input, cwd });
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

module.exports = { ROOT, CLI, EXAMPLES, cli, tmpDir, basketChain, commentFiles, appendComment, CART_TS, step };
