'use strict';
// The chain of maps of a generated file on disk: the file's map, then the map
// of that map's one source when it is a generated file with a map, and so on
// back to a map of the original sources, or of several sources (a bundle's),
// whose sources are the tree's (loader.js). The functions that read are
// steps (io.js), exported as steps and run synchronously.
const path = require('node:path');
const { display, readFileSteps, realPathSteps } = require('./read');
const { parseMap } = require('./map_json');
const { sourceBase, mapOfSteps, mapOfSourceSteps } = require('./find');
const { sync } = require('./io');

// The sources of a map that are generated files with a map of their own:
// [{ index, source, generated, found }]; `dir` is the map's folder.
function* sourcesWithMapsSteps(map, dir, rules) {
  const out = [];
  const base = sourceBase(map, dir, rules);
  const sources = Array.isArray(map.sources) ? map.sources : [];
  for (const [index, source] of sources.entries()) {
    const found = yield* mapOfSourceSteps(source, base, rules);
    if (found !== null) out.push({ index, source, generated: found.generated, found: found.map });
  }
  return out;
}

// Follows the chain from `start` ({ path, label, code }, path null for
// standard input): { start, steps: [{ label, text, map, file, dir }],
// followed: [raw source names of the intermediate files] }. The chain goes on
// through maps of one source; a map of several (a bundle's) is its last step,
// and its sources are the tree's. A chain that comes back to a file it has
// passed, by its real path, is refused.
function* findChainSteps(start, rules) {
  const first = yield* mapOfSteps(start, rules);
  if (first === null) {
    const beside = start.path === null ? '' : ` and there is no ${start.label}.map beside it`;
    throw new Error(`${start.label}: has no sourceMappingURL comment${beside}`);
  }
  start.comment = first.comment;
  const steps = [];
  const followed = [];
  const visited = [{ label: start.label, real: start.path === null ? null : yield* realPathSteps(start.path) }];
  let found = first;
  for (;;) {
    const map = parseMap(found.label, found.text);
    steps.push({ label: found.label, text: found.text, map, file: found.file, dir: found.dir });
    if (!Array.isArray(map.sources) || map.sources.length !== 1) break;
    const [next] = yield* sourcesWithMapsSteps(map, found.dir, rules);
    if (next === undefined) break;
    const { real } = next.generated;
    const loop = visited.findIndex((g) => g.real === real);
    if (loop !== -1) {
      const files = [...visited.slice(loop).map((g) => g.label), next.generated.label];
      throw new Error(`${found.label}: the chain loops (${files.join(' -> ')}), so it cannot be merged`);
    }
    followed.push(next.source);
    visited.push({ label: next.generated.label, real });
    found = next.found;
  }
  return { start, steps, followed };
}

// The chain of the generated file at `file`, which the caller names (so it
// may lie outside the root); `code`, when given, is its text.
function* findChainOfFileSteps(file, rules, code) {
  const resolved = path.resolve(file);
  const text = code ?? (yield* readFileSteps(resolved, rules, { given: true }));
  return yield* findChainSteps({ path: resolved, label: display(resolved), code: text }, rules);
}

module.exports = {
  findChain: sync(findChainSteps), findChainOfFile: sync(findChainOfFileSteps), sourcesWithMaps: sync(sourcesWithMapsSteps),
  findChainSteps, findChainOfFileSteps,
};
