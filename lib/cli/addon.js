'use strict';
// The add-on's merge, with failures turned into one line naming the file at fault.
const path = require('node:path');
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

// Why and where a mappings text does not decode, from the error's detail:
// the 1-based generated line and byte of the mappings text, as editors count.
function malformedMappings({ reason, offset, line, section }) {
  const where = section === undefined ? '' : ` of section ${section}`;
  return `malformed mappings${where}: ${reason} at line ${line + 1}, byte ${offset + 1}`;
}

// Merges `texts` (last step first) with mergeMaps' `options` (strict among
// them): { merged, warnings, wrongOrder }, the warnings worded with the
// `labels`, wrongOrder whether one of them says the order looks wrong. A failed
// merge names the file at fault: the input that the add-on's error gives, or
// the map that `load` gave for the source it names (`loaded`: { source, label }
// of each, for a tree that cannot be merged); with strict, a warning fails the
// merge with its line as the message.
function mergeTexts(labels, texts, options = {}, loaded = []) {
  const { onWarning, result } = collected(labels, texts);
  try {
    return result(loadAddon().mergeMaps(texts, { ...options, onWarning }));
  } catch (err) {
    throw explained(err, labels, texts, loaded);
  }
}

// mergeTexts off the event loop (mergeMapsAsync), for a tree whose `load`
// reads its files asynchronously: a promise of what mergeTexts gives.
async function mergeTextsAsync(labels, texts, options = {}, loaded = []) {
  const { onWarning, result } = collected(labels, texts);
  try {
    return result(await loadAddon().mergeMapsAsync(texts, { ...options, onWarning }));
  } catch (err) {
    throw explained(err, labels, texts, loaded);
  }
}

// The warnings of a merge as they come, worded: { onWarning, result(merged) }.
function collected(labels, texts) {
  const warnings = [];
  let wrongOrder = false;
  const onWarning = (warning) => {
    wrongOrder ||= warning.code === 'WrongOrder';
    warnings.push(warningText(warning, labels, texts));
  };
  return { onWarning, result: (merged) => ({ merged, warnings, wrongOrder }) };
}

// The error of a failed merge, as one line naming the file at fault.
function explained(err, labels, texts, loaded) {
  if (err?.warning) return new Error(warningText(err.warning, labels, texts), { cause: err });
  if (Number.isInteger(err?.input) && err.input < labels.length) {
    const reason = err.detail ? malformedMappings(err.detail) : `not a valid source map: ${err.message}`;
    return new Error(`${labels[err.input]}: ${reason}`, { cause: err });
  }
  const map = typeof err?.source === 'string' && loaded.find((l) => l.source === err.source);
  if (map) return new Error(`${map.label}: ${err.detail ? malformedMappings(err.detail) : err.message}`, { cause: err });
  // What load threw (a comment that names a map that cannot be read) says itself which file.
  if (!(err instanceof Error) || typeof err.code !== 'string') return err;
  return new Error(`merge failed: ${err.message}`, { cause: err });
}

module.exports = { mergeTexts, mergeTextsAsync };
