'use strict';
// @jridgewell/remapping takes the whole chain at once, last step first, as we
// do; the loader returns null because every map of the chain is given.
const remappingModule = require('@jridgewell/remapping');
const { packageVersion } = require('./version');

const remapping = remappingModule.default || remappingModule;

module.exports = {
  name: 'remapping',
  about: `@jridgewell/remapping ${packageVersion('@jridgewell/remapping')}: remapping(texts, () => null).toString()`,
  prepare(chains) {
    return (i) => remapping(chains[i], () => null).toString();
  },
};
