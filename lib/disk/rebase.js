'use strict';
// The maps of a chain whose files lie in several folders, each made to name
// its sources relative to one folder: the folder the merged map is written
// to. Each map names its sources relative to its own folder (or its
// sourceRoot), and the merge copies them as they stand, so a chain from
// src/a.js.map (naming "a.ts") to dist/a.min.js.map would give a merged map
// in dist/ whose "a.ts" names dist/a.ts. The tree below a chain needs none of
// this: the merge resolves a loaded map's sources against its importer.
//
// Only relative paths move: a URL (webpack://app/src/a.js) or an absolute
// path names the same thing from every folder. A map in the folder itself is
// left as it is unless its sourceRoot is a relative path, and so is one whose
// sourceRoot is a URL.
const path = require('node:path');
const { sourceBase } = require('./find');

const SCHEME = /^[a-z][a-z0-9+.-]*:/i;

function isRelativePath(source) {
  return typeof source === 'string' && source !== '' && !SCHEME.test(source) && !/^[\\/]/.test(source);
}

// `source` of a map whose sources are relative to `base`, named relative to
// `toDir` with "/" between the parts; anything but a relative path as it is.
function rebaseSource(source, base, toDir) {
  if (!isRelativePath(source)) return source;
  const relative = path.relative(toDir, path.resolve(base, source)).split(path.sep).join('/');
  return relative === '' ? '.' : relative;
}

// The map object `map` (of the folder `fromDir`) with its sources, and those
// of each section of an index map, relative to `toDir` and no sourceRoot; null
// when it stays as it is.
function rebasedMap(map, fromDir, toDir) {
  if (map === null || typeof map !== 'object' || Array.isArray(map)) return null;
  if (Array.isArray(map.sections)) {
    let changed = false;
    const sections = map.sections.map((section) => {
      const inner = section !== null && typeof section === 'object' ? rebasedMap(section.map, fromDir, toDir) : null;
      if (inner === null) return section;
      changed = true;
      return { ...section, map: inner };
    });
    return changed ? { ...map, sections } : null;
  }
  const base = sourceBase(map, fromDir);
  if (base === null || !Array.isArray(map.sources)) return null;
  const hasRoot = typeof map.sourceRoot === 'string' && map.sourceRoot !== '';
  const sources = map.sources.map((source) => rebaseSource(source, base, toDir));
  if (!hasRoot && sources.every((source, i) => source === map.sources[i])) return null;
  const { sourceRoot, ...rest } = map; // eslint-disable-line no-unused-vars
  return { ...rest, sources };
}

function hasRelativeRoot(map) {
  if (map === null || typeof map !== 'object') return false;
  if (Array.isArray(map.sections)) return map.sections.some((section) => hasRelativeRoot(section?.map));
  return isRelativePath(map.sourceRoot);
}

// A chain's step { text, map, dir, ... } with its sources relative to `toDir`:
// the step itself when its map lies there already or keeps its sources; a
// text that is not JSON is left to the merge, which says what is wrong.
function rebaseStep(step, toDir) {
  const inPlace = path.resolve(step.dir) === path.resolve(toDir);
  if (inPlace && step.map !== undefined && !hasRelativeRoot(step.map)) return step;
  let map = step.map;
  if (map === undefined) {
    try {
      map = JSON.parse(step.text);
    } catch {
      return step;
    }
  }
  // In its own folder, only a relative sourceRoot moves its sources (the
  // merged map has none): an absolute one may stand for a server's root.
  if (inPlace && !hasRelativeRoot(map)) return step;
  const rebased = rebasedMap(map, step.dir, toDir);
  if (rebased === null) return step;
  return { ...step, text: JSON.stringify(rebased), map: rebased, dir: toDir, base: sourceBase(map, step.dir) };
}

// What findChain found ({ start, steps, followed }), each step's map naming
// its sources relative to `toDir`; `followed`, the sources that lead from one
// step to the next, named as the rebased maps name them.
function rebaseChain(found, toDir) {
  const steps = found.steps.map((step) => rebaseStep(step, toDir));
  const followed = found.followed.map((source, i) => (steps[i] === found.steps[i]
    ? source
    : rebaseSource(source, steps[i].base, toDir)));
  return { ...found, steps, followed };
}

module.exports = { rebaseStep, rebaseChain, rebaseSource };
