'use strict';
// Deterministic pseudo-random input maps for soak and memory runs: a chain of
// maps whose segments, sources, names and contents come from a seeded
// generator, so every thread and every run builds the same texts.
const { encodeVlq } = require('../../lib/vlq');

// A small linear congruential generator: the same seed, the same numbers.
function generator(seed) {
  let state = (seed * 2654435761) >>> 0 || 1;
  return (below) => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state % below;
  };
}

// The JSON text of one map: `lines` generated lines of up to `perLine`
// segments, each pointing into `sources` and `originalLines` lines of them,
// every third one with one of `names` names.
function randomMap(random, { lines, perLine, sources, names, originalLines, withContent }) {
  let source = 0, originalLine = 0, originalColumn = 0, name = 0;
  const text = [];
  for (let line = 0; line < lines; line++) {
    let column = 0;
    const segments = [];
    const count = random(perLine + 1);
    for (let s = 0; s < count; s++) {
      const nextColumn = column + random(40);
      if (random(10) === 0) {
        segments.push(encodeVlq(nextColumn - column));  // a column-only segment
      } else {
        const nextSource = random(sources.length);
        const nextLine = random(originalLines);
        const nextOriginalColumn = random(80);
        let segment = encodeVlq(nextColumn - column) + encodeVlq(nextSource - source) + encodeVlq(nextLine - originalLine)
          + encodeVlq(nextOriginalColumn - originalColumn);
        source = nextSource;
        originalLine = nextLine;
        originalColumn = nextOriginalColumn;
        if (names.length > 0 && random(3) === 0) {
          const nextName = random(names.length);
          segment += encodeVlq(nextName - name);
          name = nextName;
        }
        segments.push(segment);
      }
      column = nextColumn;
    }
    text.push(segments.join(','));
  }
  const map = { mappings: text.join(';'), sources, names };
  if (withContent) map.sourcesContent = sources.map((path, i) => `// ${path}\n${'x = 1;\n'.repeat(20 + i)}`);
  return JSON.stringify(map);
}

// A chain of `length` maps, element 0 the last transformation's: each map's
// sources are the generated files of the next element, the last one's are
// the original sources, with contents.
function randomChain(seed, { length = 3, lines = 200, perLine = 12 } = {}) {
  const random = generator(seed);
  const texts = [];
  for (let k = 0; k < length; k++) {
    const last = k === length - 1;
    const sources = last
      ? Array.from({ length: 1 + random(4) }, (_, i) => `src/module-${seed}-${i}.js`)
      : [`stage-${k + 1}.js`];
    const names = Array.from({ length: random(6) }, (_, i) => `name${seed}_${i}`);
    texts.push(randomMap(random, { lines, perLine, sources, names, originalLines: lines, withContent: last }));
  }
  return texts;
}

module.exports = { randomChain };
