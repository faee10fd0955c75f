'use strict';
// @jridgewell/remapping given the maps as objects, as a bundler passes them
// (parsed before the timing); a tree's maps come from a table of objects.
const remappingModule = require('@jridgewell/remapping');
const { packageVersion } = require('./version');

const remapping = remappingModule.default || remappingModule;

// The chains and trees as objects, and the call that `remapping` makes on them.
function prepareObjects(remap, chains, trees) {
  const objects = chains.map((texts) => texts.map((text) => JSON.parse(text)));
  const loaders = objects.map((_, i) => {
    if (trees === null) return () => null;
    const maps = new Map([...trees[i]].map(([source, text]) => [source, JSON.parse(text)]));
    return (source) => maps.get(source) ?? null;
  });
  return (i) => remap(objects[i], loaders[i]).toString();
}

module.exports = {
  name: 'remapping-objects',
  about: `@jridgewell/remapping ${packageVersion('@jridgewell/remapping')} on objects: remapping(objects, loader).toString()`,
  trees: true,
  prepareObjects,
  prepare(chains, trees = null) {
    return prepareObjects(remapping, chains, trees);
  },
};
