'use strict';
// @jridgewell/remapping takes the whole chain at once, last step first, as we
// do; the loader returns null because every map of the chain is given, or for
// a tree the map of each source from the same table as ours.
const remappingModule = require('@jridgewell/remapping');
const { packageVersion } = require('./version');

const remapping = remappingModule.default || remappingModule;

module.exports = {
  name: 'remapping',
  about: `@jridgewell/remapping ${packageVersion('@jridgewell/remapping')}: remapping(texts, () => null).toString()`,
  trees: true,
  prepare(chains, trees = null) {
    const loaders = chains.map((_, i) => (trees === null ? () => null : (source) => trees[i].get(source) ?? null));
    return (i) => remapping(chains[i], loaders[i]).toString();
  },
};
