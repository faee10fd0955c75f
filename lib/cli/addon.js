'use strict';
// The add-on's merge, with failures turned into one line naming the file at fault.
const path = require('node:path');
const { FileError } = require('./errors');
const { warningText } = require('./warnings');

let SourceMap = null;

function loadAddon() {
  if (SourceMap === null) {
    try {
      SourceMap = require(path.join(__dirname, '..', '..')).SourceMap;
    } catch (err) {
      // The package's own message says what to run.
      throw new Error(`the add-on does not load: ${err.message.split('\n')[0]}`, { cause: err });
    }
  }
  return SourceMap;
}

// Merges `texts` (last step first) with mergeMaps' `options` (strict among
// them): { merged, warnings }, the warnings worded with the `labels`. A failed
// merge names the file at fault: the input that the add-on's error gives, or
// the map that `load` gave for the source it names (`loaded`: { source, label }
// of each, for a tree that cannot be merged); with strict, a warning fails the
// merge with its line as the message.
function mergeTexts(labels, texts, options = {}, loaded = []) {
  const warnings = [];
  const onWarning = (warning) => warnings.push(warningText(warning, labels, texts));
  try {
    return { merged: loadAddon().mergeMaps(texts, { ...options, onWarning }), warnings };
  } catch (err) {
    if (err.warning) throw new Error(warningText(err.warning, labels, texts), { cause: err });
    if (Number.isInteger(err.input) && err.input < labels.length) {
      throw new FileError(labels[err.input], `not a valid source map: ${err.message}`);
    }
    const map = typeof err.source === 'string' && loaded.find((l) => l.source === err.source);
    if (map) throw new FileError(map.label, err.message);
    // What load threw (a comment that names a map that cannot be read) says itself which file.
    if (!(err instanceof Error) || typeof err.code !== 'string') throw err;
    throw new Error(`merge failed: ${err.message}`, { cause: err });
  }
}

// The form the merged document gives a source path (the add-on drops a
// "file://" prefix, a leading "/" and "." components). The rule is the
// add-on's alone: this learns it by merging a map of that one source, once
// for each path.
const normalised = new Map();
function normalisedSource(source) {
  let form = normalised.get(source);
  if (form === undefined) {
    const doc = loadAddon().mergeMaps([JSON.stringify({ version: 3, mappings: '', sources: [source] })]).toString();
    form = JSON.parse(doc).sources[0];
    normalised.set(source, form);
  }
  return form;
}

// A source that the map of `importer` (a stored path) names, in the form
// mergeMaps offers it to load: resolved against the importer's folder. The
// rule is the add-on's too: this learns it from a merge whose load notes what
// it is asked for. A source that resolves to the importer itself makes a
// cycle, which the merge refuses; an empty one is never offered.
const resolved = new Map();
function resolvedSource(importer, source) {
  const key = `${importer}\n${source}`;
  let form = resolved.get(key);
  if (form === undefined) {
    const mapOf = (s) => JSON.stringify({ version: 3, mappings: '', sources: [s] });
    form = '';
    const load = (path, { depth }) => {
      if (depth === 0) return mapOf(source);
      form = path;
      return null;
    };
    try {
      loadAddon().mergeMaps([mapOf(importer)], { load });
    } catch (err) {
      if (err.source === undefined) throw err;
      form = importer;
    }
    resolved.set(key, form);
  }
  return form;
}

module.exports = { loadAddon, mergeTexts, normalisedSource, resolvedSource };
