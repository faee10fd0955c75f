'use strict';
// The maps of a build on disk, from a generated file back to the original
// sources: the chain first (the file's map, then the map of that map's one
// source when it is a generated file with a map, and so on), then, from the
// chain's last map on, the tree: every source that has a map on disk, loaded
// through mergeMaps's `load` at any depth. What `chain`, `lookup` and `view`
// of the command line and mergeFromFile of 'vornik-sourcemap/files' merge.
const path = require('node:path');
const { mapOf, mapOfSource, generatedFile, pathOnDisk, urlToPath, display, isFile } = require('./disk_loader');
const { parseMap } = require('./cli/files');
const { normalisedSource, resolvedSource } = require('./cli/addon');
const { forEachSegment, SOURCES_INDEX } = require('./cli/vlq');

// The folder a map's sources are relative to: its sourceRoot against the
// map's folder, or the folder; null when the sourceRoot is a URL that is not
// a file.
function sourceBase(map, mapDir) {
  if (typeof map.sourceRoot === 'string' && map.sourceRoot !== '') return urlToPath(map.sourceRoot, mapDir);
  return mapDir;
}

// The sources of a map that are generated files with a map of their own:
// [{ index, source, generated, found }].
function sourcesWithMaps(map, dir) {
  const out = [];
  const base = sourceBase(map, dir);
  if (base === null) return out;
  const sources = Array.isArray(map.sources) ? map.sources : [];
  sources.forEach((source, index) => {
    if (typeof source !== 'string') return;
    const file = pathOnDisk(source, base);
    if (file === null) return;
    const generated = generatedFile(file);
    if (generated === null) return;
    const found = mapOf(generated);
    if (found !== null) out.push({ index, source, generated, found });
  });
  return out;
}

// Follows the chain from `start` ({ path, label, code }, path null for
// standard input): { start, steps: [{ label, text, map, file, dir }],
// followed: [raw source names of the intermediate files] }. The chain goes on
// through maps of one source; a map of several (a bundle's) is its last step,
// and its sources are the tree's. A chain that comes back to a file it has
// passed is refused.
function findChain(start) {
  const first = mapOf(start);
  if (first === null) {
    const beside = start.path === null ? '' : ` and there is no ${start.label}.map beside it`;
    throw new Error(`${start.label}: has no sourceMappingURL comment${beside}`);
  }
  start.comment = first.comment;
  const steps = [];
  const followed = [];
  const visited = [start];
  let found = first;
  for (;;) {
    const map = parseMap(found.label, found.text);
    steps.push({ label: found.label, text: found.text, map, file: found.file, dir: found.dir });
    if (!Array.isArray(map.sources) || map.sources.length !== 1) break;
    const [next] = sourcesWithMaps(map, found.dir);
    if (next === undefined) break;
    const loop = visited.findIndex((g) => g.path !== null && g.path === next.generated.path);
    if (loop !== -1) {
      const files = [...visited.slice(loop).map((g) => g.label), next.generated.label];
      throw new Error(`${found.label}: the chain loops (${files.join(' -> ')}), so it cannot be merged`);
    }
    followed.push(next.source);
    visited.push(next.generated);
    found = next.found;
  }
  return { start, steps, followed };
}

// The chain of a generated file on disk.
function findChainOfFile(file, code) {
  const resolved = path.resolve(file);
  if (code === undefined && !isFile(resolved)) throw new Error(`${display(resolved)}: cannot read: no such file`);
  return findChain({ path: resolved, label: display(resolved), code: code ?? generatedFile(resolved).code });
}

// The sources of the chain's last map where the tree starts, as the merged
// document stores them: those that a segment of the map names (all of them
// for an index map). A source that no segment names leads nowhere, as the
// files a merged map lists after the chain it went through.
function topSources(found) {
  const { map } = found.steps[found.steps.length - 1];
  const sources = Array.isArray(map.sources) ? map.sources : [];
  let named = null;
  if (typeof map.mappings === 'string') {
    named = new Set();
    try {
      forEachSegment(map.mappings, (fields, length) => {
        if (length >= 4) named.add(fields[SOURCES_INDEX]);
      });
    } catch {
      named = null; // the merge says what is wrong with the text
    }
  }
  return sources.filter((s, i) => typeof s === 'string' && (named === null || named.has(i))).map(normalisedSource);
}

// The `load` for the tree below a chain that findChain found: for each
// source of the chain's last map that a segment names (topSources), and
// then for each source of a map it loads, the map of that file on disk (its
// comment, or <file>.map beside it), or null. The other sources of the
// merged chain (the files the chain passed through) are not loaded. `loaded`, when given, collects each map
// loaded as { source, importer, depth, label, file } (file null for a data: URL).
function treeLoad(found, loaded = null) {
  const last = found.steps[found.steps.length - 1];
  const base = sourceBase(last.map, last.dir);
  const top = new Set(topSources(found));
  return (source, { importer, depth }) => {
    if (base === null || (depth === 0 && !top.has(source))) return null;
    const map = mapOfSource(source, base);
    if (map === null) return null;
    if (loaded) loaded.push({ source, importer, depth, label: map.label, file: map.file });
    return map.text;
  };
}

// The maps of the tree below a chain, found as treeLoad finds them and in the
// order mergeMaps asks for them (breadth first, each path once), without
// merging: [{ source, importer, depth, label, file }]. A map that names a
// source on its own import path (itself included) is refused, as the merge
// refuses it.
function findTree(found) {
  const loaded = [];
  const load = treeLoad(found, loaded);
  const offered = new Set();
  const labels = new Map();
  let level = topSources(found).map((source) => ({ source, importer: null, depth: 0, path: [source] }));
  while (level.length > 0) {
    const next = [];
    for (const request of level) {
      if (offered.has(request.source)) continue;
      offered.add(request.source);
      const text = load(request.source, request);
      if (text === null) continue;
      labels.set(request.source, loaded[loaded.length - 1].label);
      const map = parseMap(labels.get(request.source), text);
      for (const named of mapSources(map)) {
        const source = resolvedSource(request.source, named);
        const back = request.path.indexOf(source);
        if (back !== -1) {
          const cycle = [...request.path.slice(back), source];
          throw new Error(`${labels.get(cycle[0])}: the tree loops (${cycle.join(' -> ')}), so it cannot be merged`);
        }
        next.push({ source, importer: request.source, depth: request.depth + 1, path: [...request.path, source] });
      }
    }
    level = next;
  }
  return loaded;
}

// The sources a map lists, in all its sections for an index map.
function mapSources(map) {
  if (map === null || typeof map !== 'object') return [];
  if (Array.isArray(map.sections)) return map.sections.flatMap((section) => mapSources(section && section.map));
  return (Array.isArray(map.sources) ? map.sources : []).filter((s) => typeof s === 'string');
}

module.exports = { findChain, findChainOfFile, treeLoad, findTree, resolvedSource, sourcesWithMaps };
