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
// left as it is; of a map with a sourceRoot, only a relative root moves, and
// whether the root is joined to the sources stays the sourceRoot option's.
const path = require('node:path');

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

// The map object `map` (of the folder `fromDir`) named from `toDir`: its
// relative sources, and those of each section of an index map; for a map
// with a sourceRoot that is a relative path, that root instead (joined to
// the sources only with the sourceRoot option, as any root); null when it
// stays as it is (a root that is absolute or a URL moves nothing).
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
  if (typeof map.sourceRoot === 'string' && map.sourceRoot !== '') {
    if (!isRelativePath(map.sourceRoot)) return null;
    const trailing = /[\\/]$/.test(map.sourceRoot) ? '/' : '';
    return { ...map, sourceRoot: `${rebaseSource(map.sourceRoot, fromDir, toDir)}${trailing}` };
  }
  if (!Array.isArray(map.sources)) return null;
  const sources = map.sources.map((source) => rebaseSource(source, fromDir, toDir));
  return sources.every((source, i) => source === map.sources[i]) ? null : { ...map, sources };
}

// A chain's step { text, map, dir, ... } named from `toDir`: the step itself
// when its map lies there already or names nothing that moves; a text that
// is not JSON is left to the merge, which says what is wrong. `moved` tells
// whether its sources (not its root) changed.
function rebaseStep(step, toDir) {
  if (path.resolve(step.dir) === path.resolve(toDir)) return step;
  let map = step.map;
  if (map === undefined) {
    try {
      map = JSON.parse(step.text);
    } catch {
      return step;
    }
  }
  const rebased = rebasedMap(map, step.dir, toDir);
  if (rebased === null) return step;
  return { ...step, text: JSON.stringify(rebased), map: rebased, dir: toDir, moved: rebased.sourceRoot === undefined };
}

// What findChain found ({ start, steps, followed }), each step's map naming
// its sources relative to `toDir`; `followed`, the sources that lead from one
// step to the next, named as the rebased maps name them.
function rebaseChain(found, toDir) {
  const steps = found.steps.map((step) => rebaseStep(step, toDir));
  const followed = found.followed.map((source, i) => (steps[i].moved
    ? rebaseSource(source, found.steps[i].dir, toDir)
    : source));
  return { ...found, steps, followed };
}

module.exports = { rebaseStep, rebaseChain, rebaseSource };
