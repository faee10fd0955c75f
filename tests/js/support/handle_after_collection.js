'use strict';
// Run with --expose-gc: makes an external from a SourceMap object, lets the
// object be collected, then makes a new object from the handle. With `yield`
// the event loop turns, so the object's finalizer runs; with `loop` it never
// does, and the merges after the collection release the dead object's share
// of the map before its finalizer could run (what the sanitizer runs check).
// A weak reference keeps its target until the event loop turns, so `collected`
// is only known with `yield`. Prints {"collected":…,"equal":…}.
//   node --expose-gc handle_after_collection.js yield|loop
const { SourceMap } = require('../../..');
const { twoSourcesMap } = require('./maps');

function handleOfCollectableObject(watched) {
  const map = SourceMap.mergeMaps([twoSourcesMap]);
  return { external: map.toExternalSourcemap(), expected: map.toString(), ref: watched ? new WeakRef(map) : null };
}

async function main() {
  const turns = process.argv[2] === 'yield';
  const { external, expected, ref } = handleOfCollectableObject(turns);
  for (let round = 0; round < 10 && ref?.deref() !== undefined; round++) {
    if (turns) await new Promise((resolve) => setImmediate(resolve));
    global.gc();
  }
  // Let the finalizers, which the host runs on the event loop, run too.
  for (let turn = 0; turn < 5 && turns; turn++) await new Promise((resolve) => setImmediate(resolve));
  // Fill the freed memory with other maps before reading through the handle:
  // enough objects for the merges to release the dead ones' shares.
  const others = Array.from({ length: 1500 }, () => SourceMap.mergeMaps([twoSourcesMap.replace('foo', 'bar')]));
  const copy = SourceMap.newFromExternalSourcemap(external);
  process.stdout.write(JSON.stringify({
    collected: turns ? ref.deref() === undefined : null, equal: copy.toString() === expected && others.length === 1500,
  }));
}

main();
