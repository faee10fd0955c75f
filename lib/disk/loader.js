'use strict';
// The tree below a chain on disk: the `load` that SourceMap.mergeMaps calls
// for each source of the chain's last map, and then for each source of a map
// it loads, which gives the map of that source's file on disk (its comment,
// or <file>.map beside it), or null; and the same walk without a merge, for
// `chain --dry-run`.
//
// mergeMaps offers a source in the form it stores it (an absolute path loses
// its leading "/", a loaded map's sources are joined to the importer's
// path), so the loader looks each offer up among what the importer's map
// itself says, and resolves that against the map's own folder: an absolute or
// file: source is read where it says, never under the map's folder.
const { parseMap } = require('./map_json');
const { sourceBase, mapOfSourceSteps } = require('./find');
const { runSync, runAsync } = require('./io');
const { storedSourcePath } = require('./source_path');
const { forEachSegment, SOURCES_INDEX } = require('../vlq');

const DEFAULT_MAX_DEPTH = 256;
const DEFAULT_MAX_MAPS = 100000;

// The indices of the sources that a segment of `map` names; null for an
// index map, or a mappings text that does not decode (the merge says what is
// wrong with it), whose sources all count.
function namedSources(map) {
  if (typeof map.mappings !== 'string') return null;
  const named = new Set();
  try {
    forEachSegment(map.mappings, (fields, length) => {
      if (length >= 4) named.add(fields[SOURCES_INDEX]);
    });
  } catch {
    return null;
  }
  return named;
}

// The sources of `map` (of each section, for an index map) by the path under
// which mergeMaps offers them: offered path -> [{ source, base }], in the
// order of the map. `dir` is the map's folder; `importer` the stored path it
// was loaded for (null for the chain's last map); `named` the indices to keep;
// `paths` mergeMaps's options that change the path offered (keepPaths, and
// sourceRoot, which joins each map's own root to its sources); `rules` those
// of read.js, whose source prefixes stand for folders.
function sourcesByOffer(map, dir, importer, named, paths, rules) {
  const offers = new Map();
  const add = (part, keep) => {
    if (part === null || typeof part !== 'object') return;
    if (Array.isArray(part.sections)) {
      for (const section of part.sections) add(section && section.map, null);
      return;
    }
    const base = sourceBase(part, dir, rules);
    if (base === null || !Array.isArray(part.sources)) return;
    const rule = {
      importer,
      keepPaths: paths.keepPaths === true,
      sourceRoot: paths.sourceRoot === true && typeof part.sourceRoot === 'string' ? part.sourceRoot : null,
    };
    part.sources.forEach((source, index) => {
      if (typeof source !== 'string' || source === '' || (keep !== null && !keep.has(index))) return;
      const offered = storedSourcePath(source, rule);
      if (!offers.has(offered)) offers.set(offered, []);
      offers.get(offered).push({ source, base });
    });
  };
  add(map, named);
  return offers;
}

function parsedOrNull(text) {
  try {
    const map = JSON.parse(text);
    return map !== null && typeof map === 'object' ? map : null;
  } catch {
    return null;
  }
}

// Refuses a file that is already on its own import path, which goes up from
// `node` (null for the chain's last map): by its real path, so that neither
// a link nor a percent-encoded "..", which a stored path keeps, makes an
// endless tree. The error names the files of the cycle, in one line.
function refuseLoop(real, node) {
  const path = [];
  for (let above = node; above !== null; above = above.parent) {
    path.unshift(above);
    if (above.real === real) {
      const files = [...path.map((n) => n.shown), path[0].shown];
      const error = new Error(`${node.label}: the tree loops (${files.join(' -> ')}), so it cannot be merged`);
      error.file = node.mapFile;
      throw error;
    }
  }
}

// The options of a merge that change the paths it offers and stores.
function pathOptions(options) {
  return { keepPaths: options.keepPaths, sourceRoot: options.sourceRoot };
}

// Where each source of a merged map lies: stored path -> [{ source, base }],
// from the offers of `maps` ({ offers } each) and the sources of every step
// of the chain, each as its map names it with the folder it is relative to,
// for a merge with `options`.
function sourceLocations(steps, maps, rules, options = {}) {
  const locations = new Map();
  const add = (offers) => {
    for (const [stored, found] of offers) locations.set(stored, [...locations.get(stored) ?? [], ...found]);
  };
  for (const step of steps) add(sourcesByOffer(step.map, step.dir, null, null, pathOptions(options), rules));
  for (const map of maps) add(map.offers);
  return locations;
}

// The tree below a chain that findChain found: { load, loaded, top,
// locations }. `load` is mergeMaps's option, for a merge with `options`
// (those of its options that change the paths offered count); `loaded`
// collects each map it gives, as { source, importer, depth, label, file }
// (file null for a data: URL); `top` is the paths that mergeMaps offers
// first and that may have a map: the sources of the chain's last map that a
// segment names; `locations()`, once the merge is done, where each source of
// the merged map lies (sourceLocations). With `async`, `load` reads with
// fs's asynchronous calls and returns a promise, for mergeMapsAsync, which has a level's
// loads pending at once: each depends only on the maps of the levels above.
function treeLoad(found, rules, options = {}, { async = false } = {}) {
  const paths = pathOptions(options);
  const last = found.steps[found.steps.length - 1];
  const top = { offers: sourcesByOffer(last.map, last.dir, null, namedSources(last.map), paths, rules) };
  const nodes = new Map();
  const loaded = [];
  function* loadSteps(source, { importer, depth }) {
    const parent = importer === null ? null : nodes.get(importer) ?? null;
    const offers = (importer === null ? top : parent)?.offers.get(source) ?? [];
    for (const offer of offers) {
      const hit = yield* mapOfSourceSteps(offer.source, offer.base, rules);
      if (hit === null) continue;
      const { generated, map } = hit;
      const real = generated.real;
      refuseLoop(real, parent);
      const parsed = parsedOrNull(map.text);
      nodes.set(source, {
        parent, real, shown: generated.label, label: map.label, mapFile: map.file,
        offers: parsed === null ? new Map() : sourcesByOffer(parsed, map.dir, source, null, paths, rules),
      });
      loaded.push({ source, importer, depth, label: map.label, file: map.file });
      return map.text;
    }
    return null;
  }
  const run = async ? runAsync : runSync;
  const load = (source, context) => run(loadSteps(source, context));
  const locations = () => sourceLocations(found.steps, nodes.values(), rules, options);
  return { load, loaded, top: [...top.offers.keys()], locations };
}

// The sources a map lists, in all its sections for an index map.
function mapSources(map) {
  if (map === null || typeof map !== 'object') return [];
  if (Array.isArray(map.sections)) return map.sections.flatMap((section) => mapSources(section && section.map));
  return (Array.isArray(map.sources) ? map.sources : []).filter((s) => typeof s === 'string');
}

// Refuses a source whose stored path is on the import path of `request`
// (the request itself included), as the merge refuses it.
function refuseStoredLoop(source, request, labels) {
  const path = [];
  for (let above = request; above !== null; above = above.above) {
    path.unshift(above.source);
    if (above.source === source) {
      throw new Error(`${labels.get(source)}: the tree loops (${[...path, source].join(' -> ')}), so it cannot be merged`);
    }
  }
}

// The maps of the tree below a chain, found as treeLoad finds them and in the
// order mergeMaps asks for them (breadth first, each path once), without
// merging: [{ source, importer, depth, label, file }]. Refuses what the merge
// refuses: a map that names a source on its own import path (itself
// included), a tree deeper than `maxDepth` maps or of more than `maxMaps`.
function findTree(found, rules, { maxDepth = DEFAULT_MAX_DEPTH, maxMaps = DEFAULT_MAX_MAPS } = {}) {
  const { load, loaded, top } = treeLoad(found, rules);
  const offered = new Set();
  const labels = new Map();
  let level = top.map((source) => ({ source, importer: null, depth: 0, above: null }));
  while (level.length > 0) {
    const next = [];
    for (const request of level) {
      if (offered.has(request.source)) continue;
      offered.add(request.source);
      const text = load(request.source, request);
      if (text === null) continue;
      const { label } = loaded[loaded.length - 1];
      if (request.depth >= maxDepth) {
        throw new Error(`${label}: the tree is deeper than ${maxDepth} maps (maxDepth; ${rules.hints.maxDepth} raises it)`);
      }
      if (loaded.length > maxMaps) {
        throw new Error(`${label}: the tree holds more than ${maxMaps} maps (maxMaps; ${rules.hints.maxMaps} raises it)`);
      }
      labels.set(request.source, label);
      for (const named of mapSources(parseMap(label, text))) {
        const source = storedSourcePath(named, { importer: request.source });
        if (source === '') continue;
        refuseStoredLoop(source, request, labels);
        next.push({ source, importer: request.source, depth: request.depth + 1, above: request });
      }
    }
    level = next;
  }
  return loaded;
}

module.exports = { treeLoad, findTree, sourceLocations, DEFAULT_MAX_DEPTH, DEFAULT_MAX_MAPS };
