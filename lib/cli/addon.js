'use strict';
// The add-on's merge, with failures turned into one line naming the file at fault.
const path = require('node:path');
const { FileError } = require('./errors');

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

// Merges `texts` (last step first). A failed merge names the file at fault:
// the input that the add-on's message counts ("input map N", from 0 in the
// order given) or else the first file that does not merge on its own.
function mergeTexts(labels, texts) {
  const addon = loadAddon();
  try {
    return addon.mergeMaps(texts);
  } catch (err) {
    const counted = /input map (\d+)/.exec(err.message);
    if (counted && Number(counted[1]) < labels.length) {
      throw new FileError(labels[Number(counted[1])], `not a valid source map: ${err.message}`);
    }
    for (let i = 0; i < texts.length; i++) {
      try {
        addon.mergeMaps([texts[i]]);
      } catch {
        throw new FileError(labels[i], `not a valid source map: ${err.message}`);
      }
    }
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

module.exports = { loadAddon, mergeTexts, normalisedSource };
