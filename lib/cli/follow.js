'use strict';
// Follows a build's maps back from a generated file given on the command
// line, a path or '-' for standard input (lib/chain_on_disk.js does the
// following): the chain's maps in merge order, the last step's first, and the
// `load` that reaches the tree below them.
const path = require('node:path');
const { STDIN, STDIN_LABEL, readInput, readText } = require('./input');
const { display } = require('./files');
const { findChain, treeLoad, findTree, sourcesWithMaps } = require('../chain_on_disk');

// { start, steps: [{ label, text, map, file, dir }], followed: [raw source
// names of the intermediate files] }.
async function followChain(file, code) {
  const start = file === STDIN
    ? { path: null, label: STDIN_LABEL, code: code ?? await readInput(STDIN) }
    : { path: path.resolve(file), label: display(path.resolve(file)), code: code ?? readText(file) };
  return findChain(start);
}

module.exports = { followChain, treeLoad, findTree, sourcesWithMaps };
