'use strict';
// source-map 0.8: consumers are made asynchronously (their mappings live in
// WebAssembly memory) and must be destroyed; the timed merge awaits them all.
const { SourceMapConsumer, SourceMapGenerator } = require('source-map');
const { applyInTurn } = require('./apply-source-map');
const { packageVersion } = require('./version');

async function merge(texts) {
  const consumers = [];
  try {
    for (const text of texts) consumers.push(await new SourceMapConsumer(text));
    return applyInTurn(SourceMapGenerator, consumers);
  } finally {
    for (const consumer of consumers) consumer.destroy();
  }
}

module.exports = {
  name: 'source-map',
  about: `source-map ${packageVersion('source-map')}: applySourceMap loop, consumers awaited`,
  async: true,
  prepare(chains) {
    return (i) => merge(chains[i]);
  },
};
