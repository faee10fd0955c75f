'use strict';
// Run with --expose-gc: makes an external from a SourceMap object, lets the
// object be collected (its finalizer runs), then makes a new object from the
// handle. Prints {"collected":…,"equal":…}.
const { SourceMap } = require('../../..');
const { twoSourcesMap } = require('./maps');

function handleOfCollectableObject() {
  const map = SourceMap.mergeMaps([twoSourcesMap]);
  return { external: map.toExternalSourcemap(), expected: map.toString(), ref: new WeakRef(map) };
}

async function main() {
  const { external, expected, ref } = handleOfCollectableObject();
  for (let round = 0; round < 10 && ref.deref() !== undefined; round++) {
    await new Promise((resolve) => setImmediate(resolve));
    global.gc();
  }
  // Let any finalizer that the host defers to the event loop run too.
  for (let turn = 0; turn < 5; turn++) await new Promise((resolve) => setImmediate(resolve));
  // Fill the freed memory with other maps before reading through the handle.
  const others = Array.from({ length: 50 }, () => SourceMap.mergeMaps([twoSourcesMap.replace('foo', 'bar')]));
  const copy = SourceMap.newFromExternalSourcemap(external);
  process.stdout.write(JSON.stringify({
    collected: ref.deref() === undefined, equal: copy.toString() === expected && others.length === 50,
  }));
}

main();
