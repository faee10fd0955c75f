'use strict';
// Loads what `lookup` and `view` work on: a map file, a generated file whose
// chain is followed and merged, or '-' (standard input, either of the two).
const fs = require('node:fs');
const path = require('node:path');
const { STDIN, STDIN_LABEL, readInput } = require('./input');
const { followChain, treeLoad, sourcesWithMaps } = require('./follow');
const { display, parseMap, isMapDocument } = require('./files');
const { mergeTexts, normalisedSource } = require('./addon');

// Merges the maps that followChain found, and the tree below them, with
// mergeMaps' `options`: { merged (a SourceMap), map, mapText, chain,
// intermediates, loaded, warnings }. `loaded`: each map of the tree, as
// treeLoad notes it.
function mergeFound(found, options = {}) {
  const labels = found.steps.map((s) => s.label);
  const loaded = [];
  const load = treeLoad(found, loaded);
  const { merged, warnings } = mergeTexts(labels, found.steps.map((s) => s.text), { ...options, load }, loaded);
  const mapText = merged.toString();
  const map = JSON.parse(mapText);
  const passed = [...found.followed, ...loaded.map((l) => l.source)];
  const intermediates = [...new Set(passed.map(normalisedSource))].filter((s) => map.sources.includes(s));
  return { merged, map, mapText, chain: labels, intermediates, loaded, warnings };
}

// The sources of a map read on its own that are generated files with a map
// of their own.
function intermediatesOf(raw, dir, map) {
  const out = sourcesWithMaps(raw, dir).map((s) => normalisedSource(s.source));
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

function looksLikeMap(text) {
  if (!/^\s*[{[]/.test(text)) return false;
  try {
    return isMapDocument(JSON.parse(text));
  } catch {
    return /^\s*\{\s*"/.test(text) && /"mappings"\s*:/.test(text);
  }
}

// `options`: mergeMaps' options for the merge of the chain (or of the map alone).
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

module.exports = { loadTarget, mergeFound };
