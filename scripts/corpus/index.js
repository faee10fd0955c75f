'use strict';
// `npm run corpus`: builds chains of real source maps into corpus/, with
// corpus/manifest.json listing every chain and its maps (last step first).
// The same tools and inputs give the same bytes, so the corpus is reproducible.
const fs = require('node:fs');
const os = require('node:os');
const { Worker, isMainThread, parentPort } = require('node:worker_threads');
const path = require('node:path');
const { ROOT, babelTypeScriptModules } = require('./sources');
const { runFileChain, runBundleChain } = require('../../tests/tools/corpus/chain');
const step = require('../../tests/tools/corpus/steps');
const { makeTree, MODULE_COUNT } = require('./tree');

const CORPUS = path.join(ROOT, 'corpus');

// three.js with addons that an application typically takes along.
const THREE_ADDONS = [
  'controls/OrbitControls', 'controls/TransformControls',
  'loaders/GLTFLoader', 'loaders/DRACOLoader', 'loaders/KTX2Loader', 'loaders/FBXLoader', 'loaders/OBJLoader',
  'loaders/RGBELoader',
  'postprocessing/EffectComposer', 'postprocessing/RenderPass', 'postprocessing/UnrealBloomPass',
  'postprocessing/OutputPass',
];

// Each entry: name, what it is, and how to make it in a fresh folder. The
// slowest first, so that the workers finish together.
const CHAINS = [
  {
    name: 'bundle-10mb-3-steps',
    about: 'three.js and 12 of its addons bundled by esbuild with sourcesContent (~4.2 MB), lowered by Babel, minified by terser',
    async make(dir) {
      const entry = ['export * from "three";', ...THREE_ADDONS.map((a) => `export * from "three/addons/${a}.js";`)];
      fs.writeFileSync(path.join(dir, 'entry.js'), `${entry.join('\n')}\n`);
      return runBundleChain({
        dir, entry: 'entry.js', stem: 'three',
        bundle: step.esbuildBundle({ format: 'esm', sourcesContent: true }),
        steps: [step.babelEnv({ targets: { chrome: '58' }, compact: true }), step.terserMinify()],
      });
    },
  },
  {
    name: 'module-3-steps',
    about: 'one TypeScript module: tsc, Babel, terser',
    async make(dir, modules) {
      const mod = modules.find((m) => m.name === '@babel/core/src/transformation/normalize-opts.ts');
      fs.writeFileSync(path.join(dir, 'normalize-opts.ts'), mod.content);
      return runFileChain({
        dir, start: 'normalize-opts.ts', stem: 'normalize-opts',
        steps: [
          step.typescript({ target: 'es2020', sourcesContent: true }),
          step.babelEnv({ targets: { chrome: '49' } }),
          step.terserMinify(),
        ],
      });
    },
  },
  {
    name: 'bundle-1mb-minified',
    about: 'terser\'s ES modules bundled by esbuild (~1.1 MB), then minified by terser',
    async make(dir) {
      fs.writeFileSync(path.join(dir, 'entry.js'), 'export { minify } from "terser";\n');
      return runBundleChain({
        dir, entry: 'entry.js', stem: 'terser',
        bundle: step.esbuildBundle({ format: 'esm', sourcesContent: false }),
        steps: [step.terserMinify()],
      });
    },
  },
  {
    name: 'bundle-5mb-3-steps',
    about: '@babel/core and @babel/preset-env bundled by esbuild with sourcesContent (~4.7 MB), lowered by esbuild, mangled by terser',
    async make(dir) {
      fs.writeFileSync(path.join(dir, 'entry.js'),
        'export * as core from "@babel/core";\nexport { default as presetEnv } from "@babel/preset-env";\n');
      return runBundleChain({
        dir, entry: 'entry.js', stem: 'babel',
        // Babel loads this preset only when asked to, and it is not installed.
        bundle: step.esbuildBundle({ format: 'esm', sourcesContent: true, external: ['@babel/preset-typescript/*'] }),
        steps: [
          step.esbuildTransform({ target: 'es2015' }),
          step.terserMinify({ compress: false, mangle: true }),
        ],
      });
    },
  },
  {
    name: 'chain-12-steps',
    about: 'lodash-es bundled by esbuild, then 11 more transformations by all four tools',
    async make(dir) {
      fs.writeFileSync(path.join(dir, 'entry.js'), 'export * from "lodash-es";\n');
      return runBundleChain({
        dir, entry: 'entry.js', stem: 'lodash',
        bundle: step.esbuildBundle({ format: 'esm', sourcesContent: true }),
        steps: [
          step.babelEnv({ targets: { chrome: '60' } }),
          step.terserMinify({ compress: false, mangle: false, beautify: true }),
          step.typescript({ target: 'es2017' }),
          step.esbuildTransform({ target: 'es2019' }),
          step.terserMinify({ compress: true, mangle: false, beautify: true }),
          step.babelEnv({ targets: { firefox: '52' } }),
          step.esbuildTransform({ target: 'es2015' }),
          step.typescript({ target: 'es2015' }),
          step.terserMinify({ compress: false, mangle: true, beautify: true }),
          step.esbuildTransform({ target: 'es2015', minify: true }),
          step.terserMinify(),
        ],
      });
    },
  },
  {
    name: 'chain-12-steps-2mb',
    about: 'acorn bundled by esbuild, then 11 more transformations by all four tools, in another order',
    async make(dir) {
      fs.writeFileSync(path.join(dir, 'entry.js'), 'export * from "acorn";\n');
      return runBundleChain({
        dir, entry: 'entry.js', stem: 'acorn',
        bundle: step.esbuildBundle({ format: 'esm', sourcesContent: false }),
        steps: [
          step.esbuildTransform({ target: 'es2019' }),
          step.babelEnv({ targets: { chrome: '60' } }),
          step.terserMinify({ compress: false, mangle: false, beautify: true }),
          step.typescript({ target: 'es2017' }),
          step.terserMinify({ compress: true, mangle: false, beautify: true }),
          step.esbuildTransform({ target: 'es2015' }),
          step.babelEnv({ targets: { firefox: '52' } }),
          step.typescript({ target: 'es2015' }),
          step.terserMinify({ compress: false, mangle: true, beautify: true }),
          step.esbuildTransform({ target: 'es2015', minify: true }),
          step.terserMinify(),
        ],
      });
    },
  },
  {
    name: 'bundle-1mb-esbuild',
    about: '@babel/types bundled by esbuild with sourcesContent (~1 MB), minified by esbuild',
    async make(dir) {
      fs.writeFileSync(path.join(dir, 'entry.js'), 'export * from "@babel/types";\n');
      return runBundleChain({
        dir, entry: 'entry.js', stem: 'types',
        bundle: step.esbuildBundle({ format: 'esm', sourcesContent: true }),
        steps: [step.esbuildTransform({ target: 'es2017', minify: true })],
      });
    },
  },
];

// Many small merges, each of one TypeScript module from Babel's packages (its
// source as shipped in the package's maps). `pick` chooses the modules, in a
// fixed order; `steps` are the tools for the i-th of them. Made in slices of
// the list so that several workers can share them.
const SMALL_SETS = [
  {
    group: 'small',
    about: '200 modules of 1 to 20 kB, each through tsc, then Babel or esbuild (alternately), then terser',
    pick: (modules) => modules.filter((m) => m.content.length >= 1000 && m.content.length <= 20000).slice(0, 200),
    steps: (i) => [
      step.typescript({ target: 'es2019', sourcesContent: true }),
      i % 2 === 0 ? step.babelEnv({ targets: { chrome: '58' } }) : step.esbuildTransform({ target: 'es2015' }),
      step.terserMinify(),
    ],
  },
  {
    group: 'small-2-steps',
    about: '200 modules of 0.2 to 25 kB, evenly spread over that range of sizes, each through tsc, then terser',
    pick: (modules) => evenlyBySize(modules.filter((m) => m.content.length >= 200 && m.content.length <= 25000), 200),
    steps: () => [step.typescript({ target: 'es2019', sourcesContent: true }), step.terserMinify()],
  },
];
const SMALL_COUNT = 200;

// `count` of the modules, from the smallest to the largest at even steps of
// rank, so that every size in the range is present.
function evenlyBySize(modules, count) {
  const sorted = modules.slice().sort((a, b) => a.content.length - b.content.length || (a.name < b.name ? -1 : 1));
  if (sorted.length < count) return sorted;
  return Array.from({ length: count }, (_, i) => sorted[Math.round((i * (sorted.length - 1)) / (count - 1))]);
}

async function makeSmallChains(modules, set, from, to) {
  const picked = set.pick(modules);
  if (picked.length < SMALL_COUNT) throw new Error(`${set.group}: only ${picked.length} small modules found`);
  const entries = [];
  for (let i = from; i < to; i++) {
    const name = `${set.group}/${String(i).padStart(3, '0')}`;
    const dir = freshDir(name);
    const base = path.posix.basename(picked[i].name);
    fs.writeFileSync(path.join(dir, base), picked[i].content);
    const steps = set.steps(i);
    const made = await runFileChain({ dir, start: base, stem: base.replace(/\.ts$/, ''), steps });
    entries.push(entry(name, set.group, `${picked[i].name}: ${steps.map((s) => s.tool).join(' -> ')}`, made));
  }
  return entries;
}

function freshDir(name) {
  const dir = path.join(CORPUS, name);
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir, { recursive: true });
  return dir;
}

// `made.loads`, for a tree: the map file of each source that a merge loads.
function entry(name, group, about, made, folder = name) {
  const maps = made.maps.map((m) => `${folder}/${m}`);
  const loads = made.loads && Object.fromEntries(Object.entries(made.loads).map(([source, m]) => [source, `${folder}/${m}`]));
  const files = [...maps, ...Object.values(loads ?? {})];
  const bytes = files.reduce((sum, m) => sum + fs.statSync(path.join(CORPUS, m)).size, 0);
  return { name, group, about, steps: maps.length, maps, ...(loads && { loads }), output: `${folder}/${made.output}`, bytes };
}

// The tree and its linear twin (scripts/corpus/tree.js), from Babel's modules.
const TREE = 'tree-500';
async function makeTreeEntries(modules) {
  const made = await makeTree(freshDir(TREE), modules);
  const twice = Math.max(0, MODULE_COUNT - modules.length);
  const from = `${MODULE_COUNT} TypeScript modules of Babel's packages${twice ? ` (${twice} of them twice)` : ''}`;
  return [
    entry(TREE, TREE, `${from}, each through tsc, bundled by esbuild without their maps; each module's map loaded for its source`, made),
    entry(`${TREE}-linear`, `${TREE}-linear`, `the segments of ${TREE} as a linear chain of two maps: the bundle's map into the modules laid end to end, and their maps stacked`,
      { maps: made.linear, output: made.output }, TREE),
  ];
}

// The work, cut into jobs that take a few seconds each; the big chains first.
const SMALL_SLICE = 25;
function jobs() {
  const list = [{ tree: true }, ...CHAINS.map((c, i) => ({ chain: i }))];
  SMALL_SETS.forEach((set, s) => {
    for (let from = 0; from < SMALL_COUNT; from += SMALL_SLICE) list.push({ set: s, from, to: from + SMALL_SLICE });
  });
  return list;
}

async function runJob(job, modules) {
  if (job.tree) return makeTreeEntries(modules);
  if (job.chain !== undefined) {
    const chain = CHAINS[job.chain];
    const made = await chain.make(freshDir(chain.name), modules);
    return [entry(chain.name, chain.name, chain.about, made)];
  }
  return makeSmallChains(modules, SMALL_SETS[job.set], job.from, job.to);
}

function workerMain() {
  const modules = babelTypeScriptModules();
  parentPort.on('message', async (job) => {
    try {
      parentPort.postMessage({ entries: await runJob(job, modules) });
    } catch (err) {
      parentPort.postMessage({ error: String(err.stack || err) });
    }
  });
}

// Hands the jobs to a few workers, one job at a time each; the manifest keeps
// the order of the job list, whatever order the jobs finish in.
async function main() {
  const started = Date.now();
  fs.rmSync(CORPUS, { recursive: true, force: true });
  fs.mkdirSync(CORPUS, { recursive: true });
  const todo = jobs();
  const results = new Array(todo.length);
  const workers = Math.max(1, Math.min(os.availableParallelism(), 6, todo.length));
  let next = 0;
  await Promise.all(Array.from({ length: workers }, () => new Promise((resolve, reject) => {
    const worker = new Worker(__filename);
    const give = () => {
      if (next >= todo.length) { worker.terminate().then(resolve); return; }
      const index = next++;
      const t = Date.now();
      worker.once('message', (msg) => {
        if (msg.error) { worker.terminate(); reject(new Error(msg.error)); return; }
        results[index] = msg.entries;
        if (todo[index].chain !== undefined || todo[index].tree) for (const e of msg.entries) report(e, Date.now() - t);
        give();
      });
      worker.postMessage(todo[index]);
    };
    worker.once('error', reject);
    give();
  })));
  const chains = results.flat();
  for (const set of SMALL_SETS) {
    const small = chains.filter((c) => c.group === set.group);
    const sizes = small.map((c) => c.bytes);
    console.log(`${`${set.group} (${small.length} chains)`.padEnd(26)} ${String(small[0].steps).padStart(2)} steps  ` +
      `${mb(sizes.reduce((s, b) => s + b, 0))} of maps, ${kb(Math.min(...sizes))} to ${kb(Math.max(...sizes))} a chain`);
  }
  fs.writeFileSync(path.join(CORPUS, 'manifest.json'), JSON.stringify({ chains }, null, 1) + '\n');
  const where = path.relative(process.cwd(), CORPUS) || '.';
  console.log(`corpus: ${chains.length} chains in ${where}/ in ${((Date.now() - started) / 1000).toFixed(1)} s with ${workers} workers`);
}

function report(c, ms) {
  console.log(`${c.name.padEnd(26)} ${String(c.steps).padStart(2)} steps  ${mb(c.bytes)} of maps  ${ms} ms`);
}

function kb(bytes) {
  return `${(bytes / 1e3).toFixed(1)} kB`;
}

function mb(bytes) {
  return `${(bytes / 1e6).toFixed(2).padStart(6)} MB`;
}

if (isMainThread) {
  main().catch((err) => {
    console.error(`corpus: ${err.message || err}`);
    process.exit(1);
  });
} else {
  workerMain();
}
