'use strict';
// Follows a build's chain back from a generated file: its map, then, for the
// source of that map that is itself a generated file with a map, that map, and
// so on. The maps come out in merge order, the last step's first.
const path = require('node:path');
const { fileURLToPath } = require('node:url');
const { FileError } = require('./errors');
const { STDIN, STDIN_LABEL, readInput, readText } = require('./input');
const { findMapComment, isDataUrl, dataUrlText } = require('./map_url');
const { display, isFile, parseMap } = require('./files');

const SCHEME = /^[a-z][a-z0-9+.-]*:/i;

// A path or file: URL as a path on disk; null for any other URL.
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

// A path or file: URL on disk as urlToPath gives it; when no file is there,
// its percent-decoded form if a file is there instead.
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

// Where a source of a map lies on disk: against the map's sourceRoot, which is
// against the map's folder. Null when it is a URL that is not a file.
function sourcePath(source, sourceRoot, mapDir) {
  if (typeof source !== 'string') return null;
  let base = mapDir;
  if (typeof sourceRoot === 'string' && sourceRoot !== '') {
    base = urlToPath(sourceRoot, mapDir);
    if (base === null) return null;
  }
  return pathOnDisk(source, base);
}

// The map of a generated file: { label, text, dir, file, comment }, or null
// when it names none and has no `<file>.map` beside it. `dir` is the folder
// the map's sources are relative to; `comment` where the file names the map.
function mapOf(generated) {
  const comment = findMapComment(generated.code);
  const base = generated.path === null ? process.cwd() : path.dirname(generated.path);
  if (comment !== null) {
    if (isDataUrl(comment.url)) {
      const text = dataUrlText(comment.url);
      if (text === null) throw new FileError(generated.label, 'its sourceMappingURL is a data: URL that cannot be decoded');
      return { label: `data: URL in ${generated.label}`, text, dir: base, file: null, comment };
    }
    const target = pathOnDisk(comment.url, base);
    if (target === null) {
      throw new FileError(generated.label, `its map is at ${comment.url}, which is not a file on this machine`);
    }
    if (!isFile(target)) {
      throw new FileError(generated.label, `its sourceMappingURL names ${display(target)}, which cannot be read`);
    }
    return { label: display(target), text: readText(target), dir: path.dirname(target), file: target, comment };
  }
  if (generated.path !== null && isFile(`${generated.path}.map`)) {
    const file = `${generated.path}.map`;
    return { label: display(file), text: readText(file), dir: path.dirname(file), file, comment: null };
  }
  return null;
}

// A generated file read from disk, or null when the path is not a file.
function generatedFile(file) {
  if (!isFile(file)) return null;
  return { path: file, label: display(file), code: readText(file) };
}

// The sources of a map that are generated files with a map of their own:
// [{ index, source, generated, found }].
function sourcesWithMaps(map, dir) {
  const out = [];
  const sources = Array.isArray(map.sources) ? map.sources : [];
  sources.forEach((source, index) => {
    const file = sourcePath(source, map.sourceRoot, dir);
    if (file === null) return;
    const generated = generatedFile(file);
    if (generated === null) return;
    const found = mapOf(generated);
    if (found !== null) out.push({ index, source, generated, found });
  });
  return out;
}

// Follows the chain from `file` (a path, or '-' for standard input):
// { start, steps: [{ label, text, map, file }], followed: [raw source names
// of the intermediate files], warnings }.
async function followChain(file, code) {
  const start = file === STDIN
    ? { path: null, label: STDIN_LABEL, code: code ?? await readInput(STDIN) }
    : { path: path.resolve(file), label: display(path.resolve(file)), code: code ?? readText(file) };
  const first = mapOf(start);
  if (first === null) {
    const beside = start.path === null ? '' : ` and there is no ${start.label}.map beside it`;
    throw new FileError(start.label, `has no sourceMappingURL comment${beside}`);
  }
  start.comment = first.comment;
  const steps = [];
  const followed = [];
  const warnings = [];
  const visited = [start];
  let found = first;
  for (;;) {
    const map = parseMap(found.label, found.text);
    steps.push({ label: found.label, text: found.text, map, file: found.file });
    const further = sourcesWithMaps(map, found.dir);
    if (further.length === 0) break;
    const sourceCount = Array.isArray(map.sources) ? map.sources.length : 0;
    if (sourceCount > 1) {
      const names = further.map((s) => s.source).join(', ');
      const which = further.length === 1 ? 'one has a map of its own' : `${further.length} have maps of their own`;
      warnings.push(`${found.label} has ${sourceCount} sources, and ${which} (${names}); `
        + 'one merge follows one source per step, so the chain stops at this map and the merged map leads to '
        + `${further.length === 1 ? 'that file' : 'those files'} (a bundler that reads its inputs' maps itself, as esbuild, rollup and webpack do, goes all the way)`);
      break;
    }
    const next = further[0];
    const loop = visited.findIndex((g) => g.path !== null && g.path === next.generated.path);
    if (loop !== -1) {
      const files = [...visited.slice(loop).map((g) => g.label), next.generated.label];
      throw new FileError(found.label, `the chain loops (${files.join(' -> ')}), so it cannot be merged`);
    }
    followed.push(next.source);
    visited.push(next.generated);
    found = next.found;
  }
  return { start, steps, followed, warnings };
}

module.exports = { followChain, sourcesWithMaps };
