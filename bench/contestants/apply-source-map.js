'use strict';
// The usual way to merge a chain with the source-map family: a generator made
// from the last step's map, then applySourceMap with the map of each earlier
// step in turn. Each step's map has one source, the file that step read; that
// name is where the next earlier map applies. A map without sources (the
// output of a module that only holds types) leaves nothing to apply.
function sourceOfStep(consumer) {
  const { sources } = consumer;
  if (sources.length > 1) throw new Error(`a chain step's map has ${sources.length} sources, not 1`);
  return sources.length === 1 ? sources[0] : null;
}

function applyInTurn(SourceMapGenerator, consumers) {
  const generator = SourceMapGenerator.fromSourceMap(consumers[0]);
  for (let k = 1; k < consumers.length; k++) {
    const file = sourceOfStep(consumers[k - 1]);
    if (file === null) break;
    generator.applySourceMap(consumers[k], file);
  }
  return generator.toString();
}

module.exports = { applyInTurn };
