'use strict';
// What `chain`, `lookup` and `view` work on: the chain of a generated file
// (a path, or '-' for standard input) with the tree below it, merged; or, for
// `lookup` and `view`, a map file given as it is.
const path = require('node:path');
const { STDIN, STDIN_LABEL, readInput } = require('./input');
const { mergeTexts, mergeTextsAsync } = require('./addon');
const { display, isFile, readFile } = require('../disk/read');
const { parseMap } = require('../disk/map_json');
const { findChain, sourcesWithMaps } = require('../disk/chain');
const { treeLoad, sourceLocations } = require('../disk/loader');
const { originalsOnDisk } = require('../disk/originals');
const { rebaseChain } = require('../disk/rebase');
const { storedSourcePath } = require('../disk/source_path');

// The chain of the generated file `file` (its text `code` when read
// already): { start, steps, followed } as findChain gives it.
async function followChain(file, rules, code) {
  const start = file === STDIN
    ? { path: null, label: STDIN_LABEL, code: code ?? await readInput(STDIN) }
    : { path: path.resolve(file), label: display(path.resolve(file)), code: code ?? await readInput(file, rules) };
  return findChain(start, rules);
}

// Merges the maps that followChain found, and the tree below them, with
// mergeMaps' `options`: { merged (a SourceMap), map, mapText, chain,
// intermediates, loaded, warnings, found }. `loaded`: each map of the tree, as
// treeLoad notes it. The sources are named relative to `toDir`, where the
// merged map goes: by default the folder of the chain's first map. The merge
// runs off the event loop, the tree's maps read asynchronously, a level's
// reads in flight together.
async function mergeFound(chainFound, rules, options = {}, toDir = chainFound.steps[0].dir) {
  const found = rebaseChain(chainFound, toDir);
  const labels = found.steps.map((s) => s.label);
  const { load, loaded, locations } = treeLoad(found, rules, options, { async: true });
  const texts = found.steps.map((s) => s.text);
  const { merged, warnings, wrongOrder } = await mergeTextsAsync(labels, texts, { ...options, load }, loaded);
  const mapText = merged.toString();
  const map = JSON.parse(mapText);
  const passed = [...found.followed, ...loaded.map((l) => l.source)];
  const intermediates = [...new Set(passed.map((s) => storedSourcePath(s)))].filter((s) => map.sources.includes(s));
  const contentOf = contentsWithDisk(map, originalsOnDisk(locations(), rules));
  return { merged, map, mapText, chain: labels, intermediates, loaded, warnings, wrongOrder, found, contentOf };
}

// A function of a source's index in the merged `map` that gives its content
// as lookup and view show it: { text, file }, the map's content (file null),
// or where the map carries none (an empty one) the file on disk
// (`originals`, by the source's path); text null when neither has it.
function contentsWithDisk(map, originals) {
  const contents = Array.isArray(map.sourcesContent) ? map.sourcesContent : [];
  const known = new Map();
  const contentOf = (index) => {
    const carried = typeof contents[index] === 'string' ? contents[index] : null;
    const source = map.sources[index];
    if ((carried !== null && carried !== '') || typeof source !== 'string') return { text: carried, file: null };
    return originals(source) ?? { text: carried, file: null };
  };
  return (index) => {
    if (!known.has(index)) known.set(index, contentOf(index));
    return known.get(index);
  };
}

// The sources of a map read on its own that are generated files with a map
// of their own.
function intermediatesOf(raw, dir, map, rules) {
  const out = sourcesWithMaps(raw, dir, rules).map((s) => storedSourcePath(s.source));
  return [...new Set(out)].filter((s) => map.sources.includes(s));
}

// The generated file that a map names as its "file", when `withCode` asks
// for it and it is there: { path, code }, read under `rules`.
function generatedOf(raw, dir, rules, withCode) {
  if (!withCode || typeof raw.file !== 'string' || raw.file === '') return { path: null, code: null };
  const file = path.resolve(dir, raw.file);
  if (!isFile(file)) return { path: null, code: null }; // the generated file is not beside the map
  return { path: file, code: readFile(file, rules) };
}

function loadMap(label, text, dir, rules, options, withCode) {
  const raw = parseMap(label, text);
  const mapText = mergeTexts([label], [text], options).merged.toString();
  const map = JSON.parse(mapText);
  const originals = originalsOnDisk(sourceLocations([{ map: raw, dir }], [], rules, options), rules);
  return {
    generated: generatedOf(raw, dir, rules, withCode),
    map, mapText, chain: [label], intermediates: intermediatesOf(raw, dir, map, rules), warnings: [],
    contentOf: contentsWithDisk(map, originals),
  };
}

function isMapDocument(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value)
    && ('mappings' in value || 'sections' in value);
}

function looksLikeMap(text) {
  if (!/^\s*[{[]/.test(text)) return false;
  try {
    return isMapDocument(JSON.parse(text));
  } catch {
    return /^\s*\{\s*"/.test(text) && /"mappings"\s*:/.test(text);
  }
}

// What `lookup` and `view` show: the merged map of a generated file's chain,
// or of a map file, with `contentOf` (contentsWithDisk) for the contents of
// its sources. `options`: mergeMaps' options; `withCode`: whether the
// generated code is wanted too (the map's "file", for a map file).
async function loadTarget(file, rules, options = {}, { withCode = false } = {}) {
  const text = await readInput(file, rules);
  const label = file === STDIN ? STDIN_LABEL : display(path.resolve(file));
  const dir = file === STDIN ? process.cwd() : path.dirname(path.resolve(file));
  if (looksLikeMap(text)) return loadMap(label, text, dir, rules, options, withCode);
  const found = await followChain(file, rules, text);
  const { map, mapText, chain, intermediates, warnings, wrongOrder, contentOf } = await mergeFound(found, rules, options);
  return {
    generated: { path: found.start.path, code: found.start.code },
    map, mapText, chain, intermediates, warnings, wrongOrder, contentOf,
  };
}

module.exports = { followChain, loadTarget, mergeFound };
