'use strict';
// Warnings about mistakes in what was merged. The add-on finds them (through
// mergeMaps' onWarning) and names the inputs by index; this words them with
// the inputs' labels. They go to standard error and never change the merged
// document, unless --strict makes the first one a failure.
const { printable } = require('./terminal');

// How many sources the input's text lists (in all its sections, for an index
// map); read only when a warning names the input.
function sourceCount(text) {
  const count = (map) => {
    if (map === null || typeof map !== 'object') return 0;
    if (Array.isArray(map.sections)) return map.sections.reduce((sum, section) => sum + count(section && section.map), 0);
    return Array.isArray(map.sources) ? map.sources.length : 0;
  };
  try {
    return count(JSON.parse(text));
  } catch {
    return 0;
  }
}

// The line for a warning of the add-on (`{ code, input, message }`), about
// the inputs with these `labels` and `texts` (last step first); a code this
// does not know keeps the add-on's message.
function warningText({ code, input, message }, labels, texts) {
  if (code === 'SeveralSources') {
    return `${labels[input]} lists ${sourceCount(texts[input])} sources but is not the last map given, so each of its segments `
      + `is looked up in ${labels[input + 1]} whatever source it names, and the segments of the other sources come out wrong; `
      + 'give each step\'s map only when the step has one input, or let a bundler that reads its inputs\' maps '
      + 'itself (esbuild, rollup and webpack do) make the map of that step';
  }
  if (code === 'WrongOrder') {
    return 'no segment of the merged map has an original position, though the inputs have some: '
      + 'are the maps in the wrong order? They go last step first: the map of the final output, '
      + 'then the map of each step before it, the first step\'s map last';
  }
  // The add-on's other warnings name an input by its index: the CLI names its file.
  if (Number.isInteger(input) && labels[input] !== undefined) return message.replace(/^input map \d+/, labels[input]);
  return message;
}

// With --strict: the first warning as a failure.
function failOnWarning(warnings) {
  if (warnings.length > 0) throw new Error(warnings[0]);
}

function printWarnings(name, warnings) {
  for (const warning of warnings) process.stderr.write(`${name}: warning: ${printable(warning)}\n`);
}

module.exports = { warningText, failOnWarning, printWarnings };
