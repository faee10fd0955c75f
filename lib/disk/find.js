'use strict';
// Finding the map of a generated file on disk: the one its last
// sourceMappingURL comment names (a path relative to the file, a file: URL,
// or a data: URL), or else `<file>.map` beside it. Every file is read under
// the rules of read.js (`rules`). The functions that read are steps (io.js),
// exported as steps and run synchronously.
const path = require('node:path');
const { fileURLToPath } = require('node:url');
const { findMapComment, isDataUrl, dataUrlText } = require('./map_url');
const { display, isFileSteps, readFileSteps, readRealFileSteps } = require('./read');
const { sync } = require('./io');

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
function* pathOnDiskSteps(url, base, rules) {
  return (yield* fileOnDiskSteps(url, base, rules)).path;
}

// pathOnDisk as { path, isFile }: whether that path is a file.
function* fileOnDiskSteps(url, base, rules) {
  const literal = urlToPath(url, base, rules);
  if (literal === null) return { path: null, isFile: false };
  if (yield* isFileSteps(literal)) return { path: literal, isFile: true };
  let decoded = null;
  try {
    decoded = urlToPath(decodeURI(url), base, rules);
  } catch {
    // not percent-encoded
  }
  if (decoded !== null && (yield* isFileSteps(decoded))) return { path: decoded, isFile: true };
  return { path: literal, isFile: false };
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
function* mapOfSteps(generated, rules) {
  const comment = findMapComment(generated.code);
  const base = generated.path === null ? process.cwd() : path.dirname(generated.path);
  if (comment !== null) {
    if (isDataUrl(comment.url)) {
      const text = dataUrlText(comment.url);
      if (text === null) throw new Error(`${generated.label}: its sourceMappingURL is a data: URL that cannot be decoded`);
      return { label: `data: URL in ${generated.label}`, text, dir: base, file: null, comment };
    }
    const target = yield* pathOnDiskSteps(comment.url, base, rules);
    if (target === null) {
      throw new Error(`${generated.label}: its map is at ${comment.url}, which is not a file on this machine`);
    }
    if (!(yield* isFileSteps(target))) {
      throw new Error(`${generated.label}: its sourceMappingURL names ${display(target)}, which cannot be read`);
    }
    const text = yield* readFileSteps(target, rules);
    return { label: display(target), text, dir: path.dirname(target), file: target, comment };
  }
  const beside = generated.path === null ? null : `${generated.path}.map`;
  if (beside !== null && (yield* isFileSteps(beside))) {
    const text = yield* readFileSteps(beside, rules);
    return { label: display(beside), text, dir: path.dirname(beside), file: beside, comment: null };
  }
  return null;
}

// A generated file read from disk ({ path, label, code, real }), or null
// when the path is not a file.
function* generatedFileSteps(file, rules) {
  if (!(yield* isFileSteps(file))) return null;
  return yield* readGeneratedSteps(file, rules);
}

// The generated file at `file`, which is a file, with its real path.
function* readGeneratedSteps(file, rules) {
  const { text, real } = yield* readRealFileSteps(file, rules);
  return { path: file, label: display(file), code: text, real };
}

// The generated file that `source` names against `base`, and its map (as
// generatedFile and mapOf give them): { generated, map }; null when there is
// no such file or it has no map.
function* mapOfSourceSteps(source, base, rules) {
  if (typeof source !== 'string' || source === '' || base === null) return null;
  const file = yield* fileOnDiskSteps(source, base, rules);
  const generated = file.isFile ? yield* readGeneratedSteps(file.path, rules) : null;
  const map = generated === null ? null : yield* mapOfSteps(generated, rules);
  return map === null ? null : { generated, map };
}

module.exports = {
  urlToPath, sourceBase,
  pathOnDisk: sync(pathOnDiskSteps), mapOf: sync(mapOfSteps), generatedFile: sync(generatedFileSteps),
  mapOfSource: sync(mapOfSourceSteps),
  mapOfSteps, mapOfSourceSteps,
};
