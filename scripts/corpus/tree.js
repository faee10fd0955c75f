'use strict';
// The corpus's tree: 500 TypeScript modules, each compiled by tsc to one file
// and one map, bundled by esbuild (which is given no input maps) into one file
// whose map has the 500 compiled files as its sources. A merge takes the
// bundle's map and loads each module's map for its source.
//
// Beside it, the same segments as one linear chain of two maps: the bundle's
// map with every segment moved into one file where the compiled modules lie
// one after another, and the 500 module maps stacked into the map of that
// file. Both merges look up the same segments in the same lines, so the one
// against the other is what merging a tree costs over merging a chain.
const fs = require('node:fs');
const path = require('node:path');
const esbuild = require('esbuild');
const step = require('../../tests/tools/corpus/steps');
const { decodeMappings, encodeMappings, SOURCES_INDEX, SOURCE_LINE, NAMES_INDEX } = require('../../lib/vlq');

const MODULE_COUNT = 500;

// Every import a module makes leads outside the bundle: the modules come from
// many packages, and only their own code is measured.
const allExternal = {
  name: 'all-external',
  setup(build) {
    build.onResolve({ filter: /.*/ }, (args) => (args.kind === 'entry-point' || args.path.startsWith('./mods/')
      ? undefined : { path: args.path, external: true }));
  },
};

function writeJson(file, value) {
  fs.writeFileSync(file, JSON.stringify(value));
}

// Builds the tree into `dir` (corpus/<name>) from `modules` (in a fixed
// order; taken again from the first when there are fewer than 500). Returns
// { maps, loads, output, linear }: `loads` the map file of each source the
// bundle's map names, `linear` the maps of the linear chain, last step first;
// every path relative to dir.
async function makeTree(dir, modules) {
  fs.mkdirSync(path.join(dir, 'src'));
  fs.mkdirSync(path.join(dir, 'mods'));
  const tsc = step.typescript({ target: 'es2019', sourcesContent: true });
  const loads = {};
  const compiled = [];
  for (let i = 0; i < MODULE_COUNT; i++) {
    const id = String(i).padStart(3, '0');
    const { content } = modules[i % modules.length];
    fs.writeFileSync(path.join(dir, 'src', `${id}.ts`), content);
    const out = tsc.run(content, `${id}.ts`);
    out.map.sources = [`../src/${id}.ts`];
    fs.writeFileSync(path.join(dir, 'mods', `${id}.js`), out.code);
    writeJson(path.join(dir, 'mods', `${id}.js.map`), out.map);
    loads[`mods/${id}.js`] = `mods/${id}.js.map`;
    compiled.push({ code: out.code, map: out.map });
  }
  const entry = compiled.map((_, i) => `export * as m${i} from './mods/${String(i).padStart(3, '0')}.js';`).join('\n');
  fs.writeFileSync(path.join(dir, 'entry.js'), `${entry}\n`);
  const built = await esbuild.build({
    entryPoints: [path.join(dir, 'entry.js')],
    outfile: path.join(dir, 'app.js'),
    absWorkingDir: dir,
    bundle: true,
    format: 'esm',
    platform: 'neutral',
    sourcemap: 'external',
    sourcesContent: false,
    plugins: [allExternal],
    write: false,
    logLevel: 'silent',
  });
  const bundleMap = JSON.parse(built.outputFiles.find((f) => f.path.endsWith('.map')).text);
  fs.writeFileSync(path.join(dir, 'app.js'), built.outputFiles.find((f) => f.path.endsWith('.js')).text);
  writeJson(path.join(dir, 'app.js.map'), bundleMap);
  writeLinear(dir, bundleMap, compiled);
  return { maps: ['app.js.map'], loads, output: 'app.js', linear: ['linear.js.map', 'modules.js.map'] };
}

// The linear twin: modules.js holds the compiled modules one after another
// (its map, modules.js.map, the module maps stacked); linear.js.map is the
// bundle's map pointing into modules.js instead of into each module.
function writeLinear(dir, bundleMap, compiled) {
  const firstLine = new Map();
  const stacked = { version: 3, sources: [], sourcesContent: [], names: [], lines: [] };
  compiled.forEach(({ map }, i) => {
    firstLine.set(`mods/${String(i).padStart(3, '0')}.js`, stacked.lines.length);
    const lines = decodeMappings(map.mappings);
    const codeLines = compiled[i].code.split('\n').length;
    const sourceBase = stacked.sources.length;
    const nameBase = stacked.names.length;
    for (let l = 0; l < codeLines; l++) {
      stacked.lines.push((lines[l] || []).map((s) => {
        const moved = s.slice();
        if (moved.length > 1) moved[SOURCES_INDEX] += sourceBase;
        if (moved.length > 4) moved[NAMES_INDEX] += nameBase;
        return moved;
      }));
    }
    stacked.sources.push(...map.sources.map((s) => s.replace(/^\.\.\//, '')));
    stacked.sourcesContent.push(...(map.sourcesContent || map.sources.map(() => null)));
    stacked.names.push(...map.names);
  });
  writeJson(path.join(dir, 'modules.js.map'), {
    version: 3, sources: stacked.sources, sourcesContent: stacked.sourcesContent, names: stacked.names,
    mappings: encodeMappings(stacked.lines),
  });
  const moved = decodeMappings(bundleMap.mappings).map((line) => line.map((s) => {
    if (s.length === 1) return s;
    const out = s.slice();
    out[SOURCES_INDEX] = 0;
    out[SOURCE_LINE] += firstLine.get(bundleMap.sources[s[SOURCES_INDEX]]);
    return out;
  }));
  writeJson(path.join(dir, 'linear.js.map'), {
    version: 3, sources: ['modules.js'], names: bundleMap.names, mappings: encodeMappings(moved),
  });
}

module.exports = { makeTree, MODULE_COUNT };
