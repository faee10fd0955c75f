'use strict';
// What `chain`, `lookup` and `view` work on: the chain of a generated file
// (a path, or '-' for standard input) with the tree below it, merged; or, for
// `lookup` and `view`, a map file given as it is.
const fs = require('node:fs');
const path = require('node:path');
const { STDIN, STDIN_LABEL, readInput } = require('./input');
const { mergeTexts } = require('./addon');
const { display } = require('../disk/read');
const { parseMap } = require('../disk/map_json');
const { findChain, sourcesWithMaps } = require('../disk/chain');
const { treeLoad } = require('../disk/loader');
const { storedSourcePath } = require('../disk/source_path');

// The chain of the generated file `file` (its text `code` when read
// already): { start, steps, followed } as findChain gives it.
async function followChain(file, code) {
  const start = file === STDIN
    ? { path: null, label: STDIN_LABEL, code: code ?? await readInput(STDIN) }
    : { path: path.resolve(file), label: display(path.resolve(file)), code: code ?? await readInput(file) };
  return findChain(start);
}

// Merges the maps that followChain found, and the tree below them, with
// mergeMaps' `options`: { merged (a SourceMap), map, mapText, chain,
// intermediates, loaded, warnings }. `loaded`: each map of the tree, as
// treeLoad notes it.
function mergeFound(found, options = {}) {
  const labels = found.steps.map((s) => s.label);
  const { load, loaded } = treeLoad(found);
  const { merged, warnings } = mergeTexts(labels, found.steps.map((s) => s.text), { ...options, load }, loaded);
  const mapText = merged.toString();
  const map = JSON.parse(mapText);
  const passed = [...found.followed, ...loaded.map((l) => l.source)];
  const intermediates = [...new Set(passed.map((s) => storedSourcePath(s)))].filter((s) => map.sources.includes(s));
  return { merged, map, mapText, chain: labels, intermediates, loaded, warnings };
}

// The sources of a map read on its own that are generated files with a map
// of their own.
function intermediatesOf(raw, dir, map) {
  const out = sourcesWithMaps(raw, dir).map((s) => storedSourcePath(s.source));
  return [...new Set(out)].filter((s) => map.sources.includes(s));
}

function loadMap(label, text, dir, options) {
  const raw = parseMap(label, text);
  const mapText = mergeTexts([label], [text], options).merged.toString();
  const map = JSON.parse(mapText);
  let generated = { path: null, code: null };
  if (typeof raw.file === 'string' && raw.file !== '') {
    const file = path.resolve(dir, raw.file);
    try {
      generated = { path: file, code: fs.readFileSync(file, 'utf8') };
    } catch {
      // the generated file is not beside the map
    }
  }
  return { generated, map, mapText, chain: [label], intermediates: intermediatesOf(raw, dir, map), warnings: [] };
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
// or of a map file. `options`: mergeMaps' options.
async function loadTarget(file, options = {}) {
  const text = await readInput(file);
  const label = file === STDIN ? STDIN_LABEL : display(path.resolve(file));
  const dir = file === STDIN ? process.cwd() : path.dirname(path.resolve(file));
  if (looksLikeMap(text)) return loadMap(label, text, dir, options);
  const found = await followChain(file, text);
  const { map, mapText, chain, intermediates, warnings } = mergeFound(found, options);
  return {
    generated: { path: found.start.path, code: found.start.code },
    map, mapText, chain, intermediates, warnings,
  };
}

module.exports = { followChain, loadTarget, mergeFound };
