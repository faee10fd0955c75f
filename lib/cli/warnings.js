'use strict';
// Warnings about mistakes in what was merged. They go to standard error and
// never change the merged document.
const { endsNumber } = require('./vlq');

// Whether a mappings text has a segment with an original position (four or
// five fields): a quick scan that counts the numbers of each segment.
function hasOriginalPosition(mappings) {
  if (typeof mappings !== 'string') return false;
  let fields = 0;
  for (let i = 0; i < mappings.length; i++) {
    const c = mappings.charCodeAt(i);
    if (c === 44 || c === 59) {
      fields = 0;
    } else if (endsNumber(c) && ++fields === 4) {
      return true;
    }
  }
  return false;
}

// `labels` and `maps` (parsed JSON, last step first) of the inputs, and the
// merged document; returns one line per warning.
function mergeWarnings(labels, maps, merged) {
  const warnings = [];
  maps.forEach((map, i) => {
    const count = map && Array.isArray(map.sources) ? map.sources.length : 0;
    if (i < maps.length - 1 && count > 1) {
      warnings.push(`${labels[i]} lists ${count} sources but is not the last map given, so each of its segments is looked up `
        + `in ${labels[i + 1]} whatever source it names, and the segments of the other sources come out wrong; `
        + 'give each step\'s map only when the step has one input, or let a bundler that reads its inputs\' maps '
        + 'itself (esbuild, rollup and webpack do) make the map of that step');
    }
  });
  if (maps.length > 1 && !hasOriginalPosition(merged.mappings) && maps.some((m) => m && hasOriginalPosition(m.mappings))) {
    warnings.push('no segment of the merged map has an original position, though the inputs have some: '
      + 'are the maps in the wrong order? They go last step first: the map of the final output, '
      + 'then the map of each step before it, the first step\'s map last');
  }
  return warnings;
}

function printWarnings(name, warnings) {
  for (const warning of warnings) process.stderr.write(`${name}: warning: ${warning}\n`);
}

module.exports = { mergeWarnings, printWarnings };
