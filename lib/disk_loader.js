'use strict';
// Finding the map of a generated file on disk, and the loader built on it
// that SourceMap.mergeMaps's `load` (and @jridgewell/remapping) call for each
// source of a tree: the source's map text, or null when it has none.
//
// A generated file's map is the one its last sourceMappingURL comment names
// (a path relative to the file, a file: URL, or a data: URL), or else
// `<file>.map` beside it.
const fs = require('node:fs');
const path = require('node:path');
const { fileURLToPath } = require('node:url');
const { findMapComment, isDataUrl, dataUrlText } = require('./cli/map_url');
const { display, isFile } = require('./cli/files');

const SCHEME = /^[a-z][a-z0-9+.-]*:/i;

// A path or file: URL as a path on disk, against `base`; null for any other URL.
function urlToPath(url, base) {
  if (/^file:/i.test(url)) {
    try {
      return fileURLToPath(url);
    } catch {
      return null;
    }
  }
  if (SCHEME.test(url) && !/^[a-z]:[\\/]/i.test(url)) return null;
  return path.resolve(base, url);
}

// urlToPath, or its percent-decoded form when only that is a file.
function pathOnDisk(url, base) {
  const literal = urlToPath(url, base);
  if (literal === null || isFile(literal)) return literal;
  try {
    const decoded = urlToPath(decodeURI(url), base);
    if (decoded !== null && isFile(decoded)) return decoded;
  } catch {
    // not percent-encoded
  }
  return literal;
}

// The map of a generated file { path, label, code } (path null for a file
// that is not on disk): { label, text, dir, file, comment }, or null when it
// names none and has no `<file>.map` beside it. `dir` is the folder the map's
// sources are relative to; `comment` where the code names the map. A comment
// that names a map that cannot be read throws, naming the file.
function mapOf(generated) {
  const comment = findMapComment(generated.code);
  const base = generated.path === null ? process.cwd() : path.dirname(generated.path);
  if (comment !== null) {
    if (isDataUrl(comment.url)) {
      const text = dataUrlText(comment.url);
      if (text === null) throw new Error(`${generated.label}: its sourceMappingURL is a data: URL that cannot be decoded`);
      return { label: `data: URL in ${generated.label}`, text, dir: base, file: null, comment };
    }
    const target = pathOnDisk(comment.url, base);
    if (target === null) {
      throw new Error(`${generated.label}: its map is at ${comment.url}, which is not a file on this machine`);
    }
    if (!isFile(target)) {
      throw new Error(`${generated.label}: its sourceMappingURL names ${display(target)}, which cannot be read`);
    }
    return { label: display(target), text: fs.readFileSync(target, 'utf8'), dir: path.dirname(target), file: target, comment };
  }
  if (generated.path !== null && isFile(`${generated.path}.map`)) {
    const file = `${generated.path}.map`;
    return { label: display(file), text: fs.readFileSync(file, 'utf8'), dir: path.dirname(file), file, comment: null };
  }
  return null;
}

// A generated file read from disk, or null when the path is not a file.
function generatedFile(file) {
  if (!isFile(file)) return null;
  return { path: file, label: display(file), code: fs.readFileSync(file, 'utf8') };
}

// The map (as mapOf gives it) of the generated file at `source`, a path
// relative to `folder`; null when there is no such file or it has no map.
function mapOfSource(source, folder) {
  if (typeof source !== 'string' || source === '') return null;
  const file = pathOnDisk(source, folder);
  const generated = file === null ? null : generatedFile(file);
  return generated === null ? null : mapOf(generated);
}

// A loader for the sources of a tree whose maps' sources are relative to
// `folder`: the text of each source's map, or null. Both mergeMaps and
// remapping resolve a loaded map's sources against the source it was loaded
// for, so every path they offer is relative to that folder.
function diskLoader(folder) {
  return (source) => {
    const found = mapOfSource(source, folder);
    return found === null ? null : found.text;
  };
}

module.exports = { diskLoader, mapOfSource, mapOf, generatedFile, pathOnDisk, urlToPath, display, isFile };
