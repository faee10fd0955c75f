'use strict';
// Finding the map of a generated file on disk: the one its last
// sourceMappingURL comment names (a path relative to the file, a file: URL,
// or a data: URL), or else `<file>.map` beside it. Every file is read under
// the rules of read.js (`rules`).
const path = require('node:path');
const { fileURLToPath } = require('node:url');
const { findMapComment, isDataUrl, dataUrlText } = require('./map_url');
const { display, isFile, readFile } = require('./read');

const SCHEME = /^[a-z][a-z0-9+.-]*:/i;

// The file that `url` names through the longest of `rules.sourcePrefixes`
// it starts with ({ prefix, folder }: a bundler's URL such as webpack://app/
// for the folder it stands for), its query and fragment left off; or null.
function prefixedPath(url, rules) {
  const match = (rules?.sourcePrefixes ?? []).find(({ prefix }) => url.startsWith(prefix));
  if (match === undefined) return null;
  return path.join(match.folder, url.slice(match.prefix.length).replace(/[?#].*$/s, ''));
}

// A path or file: URL as a path on disk, against `base`; null for any other
// URL but one of a source prefix of `rules`. An absolute path stays absolute.
function urlToPath(url, base, rules = null) {
  const prefixed = prefixedPath(url, rules);
  if (prefixed !== null) return prefixed;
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
function pathOnDisk(url, base, rules) {
  const literal = urlToPath(url, base, rules);
  if (literal === null || isFile(literal)) return literal;
  try {
    const decoded = urlToPath(decodeURI(url), base, rules);
    if (decoded !== null && isFile(decoded)) return decoded;
  } catch {
    // not percent-encoded
  }
  return literal;
}

// The folder a map's sources are relative to: its sourceRoot against the
// map's folder, or the folder; null when the sourceRoot is a URL that is not
// a file (nor, with `rules`, one of a source prefix).
function sourceBase(map, mapDir, rules = null) {
  if (typeof map.sourceRoot === 'string' && map.sourceRoot !== '') return urlToPath(map.sourceRoot, mapDir, rules);
  return mapDir;
}

// The map of a generated file { path, label, code } (path null for a file
// that is not on disk): { label, text, dir, file, comment }, or null when it
// names none and has no `<file>.map` beside it. `dir` is the map's folder;
// `comment` where the code names the map. A comment that names a map that
// cannot be read throws, naming the file.
function mapOf(generated, rules) {
  const comment = findMapComment(generated.code);
  const base = generated.path === null ? process.cwd() : path.dirname(generated.path);
  if (comment !== null) {
    if (isDataUrl(comment.url)) {
      const text = dataUrlText(comment.url);
      if (text === null) throw new Error(`${generated.label}: its sourceMappingURL is a data: URL that cannot be decoded`);
      return { label: `data: URL in ${generated.label}`, text, dir: base, file: null, comment };
    }
    const target = pathOnDisk(comment.url, base, rules);
    if (target === null) {
      throw new Error(`${generated.label}: its map is at ${comment.url}, which is not a file on this machine`);
    }
    if (!isFile(target)) {
      throw new Error(`${generated.label}: its sourceMappingURL names ${display(target)}, which cannot be read`);
    }
    return { label: display(target), text: readFile(target, rules), dir: path.dirname(target), file: target, comment };
  }
  const beside = generated.path === null ? null : `${generated.path}.map`;
  if (beside !== null && isFile(beside)) {
    return { label: display(beside), text: readFile(beside, rules), dir: path.dirname(beside), file: beside, comment: null };
  }
  return null;
}

// A generated file read from disk, or null when the path is not a file.
function generatedFile(file, rules) {
  if (!isFile(file)) return null;
  return { path: file, label: display(file), code: readFile(file, rules) };
}

// The generated file that `source` names against `base`, and its map (as
// generatedFile and mapOf give them): { generated, map }; null when there is
// no such file or it has no map.
function mapOfSource(source, base, rules) {
  if (typeof source !== 'string' || source === '' || base === null) return null;
  const file = pathOnDisk(source, base, rules);
  const generated = file === null ? null : generatedFile(file, rules);
  const map = generated === null ? null : mapOf(generated, rules);
  return map === null ? null : { generated, map };
}

module.exports = { urlToPath, pathOnDisk, sourceBase, mapOf, generatedFile, mapOfSource };
