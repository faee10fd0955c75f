'use strict';
// vornik-sourcemap/files: merging the maps of a build on disk, from
// JavaScript, as the command line's `chain` finds them.
const { SourceMap } = require('..');
const { readRulesSteps } = require('./disk/read');
const { findChainOfFileSteps } = require('./disk/chain');
const { treeLoad } = require('./disk/loader');
const { rebaseChain } = require('./disk/rebase');
const { runSync, runAsync } = require('./disk/io');
const { abortError, isAbortSignal } = require('./merge_async');

function invalidOption(message) {
  const error = new Error(message);
  error.code = 'InvalidArg';
  return error;
}

// The option `sourcePrefix`: { prefix: folder }, each a non-empty string.
function checkedPrefixes(prefixes) {
  if (prefixes === undefined || prefixes === null) return {};
  const entries = typeof prefixes === 'object' && !Array.isArray(prefixes) ? Object.entries(prefixes) : null;
  if (entries === null || !entries.every(([prefix, folder]) => prefix !== '' && typeof folder === 'string' && folder !== '')) {
    throw invalidOption('Option `sourcePrefix` must be an object of URL prefixes and the folders they stand for: { \'webpack://app/\': \'.\' }');
  }
  return prefixes;
}

// The options of the disk, taken out of mergeMaps's: { start, merge } with
// `start` what readRules takes.
function splitOptions(name, file, options) {
  if (typeof file !== 'string') throw new TypeError(`${name}: \`file\` must be a path`);
  const { root, maxFileSize, sourcePrefix, ...merge } = options ?? {};
  if (merge.load !== undefined) {
    throw invalidOption(`Option \`load\` is not taken by ${name}: it loads the maps on disk itself`);
  }
  if (root !== undefined && typeof root !== 'string') throw invalidOption('Option `root` must be a path to a folder');
  if (maxFileSize !== undefined && !(Number.isSafeInteger(maxFileSize) && maxFileSize >= 0)) {
    throw invalidOption('Option `maxFileSize` must be a whole number of bytes');
  }
  return { start: { start: file, root, maxFileSize, sourcePrefixes: checkedPrefixes(sourcePrefix) }, merge };
}

// The error of a merge of `found`, with the file at fault as `file`.
function withFile(err, found, loaded) {
  if (err instanceof Error && Number.isInteger(err.input) && found.steps[err.input]) {
    err.file = found.steps[err.input].file ?? found.steps[err.input].label;
  } else if (err instanceof Error && typeof err.source === 'string') {
    const map = loaded.find((l) => l.source === err.source);
    if (map) err.file = map.file ?? map.label;
  }
  return err;
}

// Merges the maps of the generated file `file` (a path): its map (its last
// sourceMappingURL comment, or <file>.map beside it), the map of that map's
// source when it is a generated file with a map, and so on, then every
// source below with a map of its own, at any depth, each merged in its place.
// `options` are mergeMaps's, without `load`, and those of the disk: `root`,
// `maxFileSize` and `sourcePrefix` (read.js). An error of the merge is the add-on's, with
// `file`: the map at fault, where one is.
function mergeFromFile(file, options = {}) {
  const { start, merge } = splitOptions('mergeFromFile', file, options);
  const rules = runSync(readRulesSteps(start));
  const chain = runSync(findChainOfFileSteps(file, rules));
  // The merged map names its sources relative to the folder of the file's map.
  const found = rebaseChain(chain, chain.steps[0].dir);
  const { load, loaded } = treeLoad(found, rules, merge);
  try {
    return SourceMap.mergeMaps(found.steps.map((s) => s.text), { ...merge, load });
  } catch (err) {
    throw withFile(err, found, loaded);
  }
}

// mergeFromFile as a promise, the merge off the event loop (mergeMapsAsync,
// with its `signal` among the options) and every file read with fs's
// asynchronous calls, under the same rules; the maps of a level of the tree
// are read together.
async function mergeFromFileAsync(file, options = {}) {
  const { start, merge } = splitOptions('mergeFromFileAsync', file, options);
  const { signal } = merge;
  if (signal !== undefined && !isAbortSignal(signal)) throw invalidOption('Option `signal` must be an AbortSignal');
  const throwIfAborted = () => {
    if (signal?.aborted) throw abortError(signal);
  };
  throwIfAborted();
  const rules = await runAsync(readRulesSteps(start));
  const chain = await runAsync(findChainOfFileSteps(file, rules));
  throwIfAborted();
  const found = rebaseChain(chain, chain.steps[0].dir);
  const { load, loaded } = treeLoad(found, rules, merge, { async: true });
  try {
    return await SourceMap.mergeMapsAsync(found.steps.map((s) => s.text), { ...merge, load });
  } catch (err) {
    throw withFile(err, found, loaded);
  }
}

module.exports = { mergeFromFile, mergeFromFileAsync };
