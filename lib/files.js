'use strict';
// vornik-sourcemap/files: merging the maps of a build on disk, from
// JavaScript, as the command line's `chain` finds them.
const { SourceMap } = require('..');
const { findChainOfFile } = require('./disk/chain');
const { treeLoad } = require('./disk/loader');

// Merges the maps of the generated file `file` (a path): its map (its last
// sourceMappingURL comment, or <file>.map beside it), the map of that map's
// source when it is a generated file with a map, and so on, then every
// source below with a map of its own, at any depth, each merged in its place.
// `options` are mergeMaps's, without `load`. An error of the merge is the
// add-on's, with `file`: the map at fault, where one is.
function mergeFromFile(file, options = {}) {
  if (typeof file !== 'string') throw new TypeError('mergeFromFile: `file` must be a path');
  if (options !== null && typeof options === 'object' && options.load !== undefined) {
    const error = new Error('Option `load` is not taken by mergeFromFile: it loads the maps on disk itself');
    error.code = 'InvalidArg';
    throw error;
  }
  const found = findChainOfFile(file);
  const { load, loaded } = treeLoad(found);
  try {
    return SourceMap.mergeMaps(found.steps.map((s) => s.text), { ...options, load });
  } catch (err) {
    if (err instanceof Error && Number.isInteger(err.input) && found.steps[err.input]) {
      err.file = found.steps[err.input].file ?? found.steps[err.input].label;
    } else if (err instanceof Error && typeof err.source === 'string') {
      const map = loaded.find((l) => l.source === err.source);
      if (map) err.file = map.file ?? map.label;
    }
    throw err;
  }
}

module.exports = { mergeFromFile };
