'use strict';
// source-map-js: synchronous consumers.
const { SourceMapConsumer, SourceMapGenerator } = require('source-map-js');
const { applyInTurn } = require('./apply-source-map');
const { packageVersion } = require('./version');

module.exports = {
  name: 'source-map-js',
  about: `source-map-js ${packageVersion('source-map-js')}: applySourceMap loop`,
  prepare(chains) {
    return (i) => applyInTurn(SourceMapGenerator, chains[i].map((text) => new SourceMapConsumer(text)));
  },
};
