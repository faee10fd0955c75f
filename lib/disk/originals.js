'use strict';
// The original sources of a merged map read from disk, for the sources whose
// content no map of the chain carries: each found where the map that names
// it says (its path against that map's folder or sourceRoot, or through a
// source prefix), as the chain finds its maps, and read under the rules of
// read.js. A source that is not there, or that the rules refuse, has none.
const { isFile, readFile } = require('./read');
const { pathOnDisk } = require('./find');

// The first of `candidates` ({ source, base }) that is a file read under
// `rules`: { file, text }, or null.
function readOriginal(candidates, rules) {
  for (const { source, base } of candidates) {
    const file = pathOnDisk(source, base, rules);
    if (file === null || !isFile(file)) continue;
    try {
      return { file, text: readFile(file, rules) };
    } catch {
      // outside the root, too large: the next place, or none
    }
  }
  return null;
}

// A function of a merged map's source (its stored path) that gives its file
// on disk, { file, text }, or null; `locations` as sourceLocations gives
// them. Each file is read once.
function originalsOnDisk(locations, rules) {
  const read = new Map();
  return (stored) => {
    if (!read.has(stored)) read.set(stored, readOriginal(locations.get(stored) ?? [], rules));
    return read.get(stored);
  };
}

module.exports = { originalsOnDisk };
