'use strict';
// Every contestant, in the order of a round. Each exports its name, a line
// saying what it runs, and prepare(chains, trees), which does all set-up
// outside the timing and returns merge(i): the timed work for chain i, giving
// the output document as a string (or a promise of it, where `async` is set).
// `trees` is null, or for a tree's case the maps to load for each chain (a
// Map from source to text); only a contestant with `trees` set runs on those.
const CONTESTANTS = ['ours', 'ours-debugger', 'ours-warned', 'ours-wasm', 'remapping', 'source-map-js', 'source-map', 'floor',
  'drop-in', 'drop-in-wasm', 'remapping-objects'];
// Contestants that run only when --contestants names them.
const ON_REQUEST = ['ours-standard'];

function contestant(name) {
  if (!CONTESTANTS.includes(name) && !ON_REQUEST.includes(name)) throw new Error(`unknown contestant ${name}`);
  return require(`./${name}`);
}

module.exports = { CONTESTANTS, ON_REQUEST, contestant };
