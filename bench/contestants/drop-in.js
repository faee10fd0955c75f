'use strict';
// vornik-sourcemap/remapping on the same objects as remapping-objects: the
// drop-in's call, as a build tool makes it once the package is swapped in.
const { prepareObjects } = require('./remapping-objects');

module.exports = {
  name: 'drop-in',
  about: 'vornik-sourcemap/remapping on objects: the same call as remapping-objects',
  trees: true,
  prepare(chains, trees = null) {
    return prepareObjects(require('../../lib/remapping'), chains, trees);
  },
};
