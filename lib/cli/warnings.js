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
      + 'give merge each step\'s map only when the step has one input, and let `chain <output.js>` find the maps of a '
      + 'bundle\'s sources and merge each in its place (from JavaScript, the `load` option of mergeMaps does it)';
  }
  // The add-on's other warnings name inputs by their index: the CLI names their files.
  return message.replace(/\binput map (\d+)/g, (named, index) => labels[Number(index)] ?? named);
}

// With --strict: the first warning as a failure.
function failOnWarning(warnings) {
  if (warnings.length > 0) throw new Error(warnings[0]);
}

function printWarnings(name, warnings) {
  for (const warning of warnings) process.stderr.write(`${name}: warning: ${printable(warning)}\n`);
}

// After the command's output is written: a merge whose maps look out of
// order fails (exit status 1), unless --allow-warnings lets it pass.
function failOnWrongOrder({ wrongOrder }, allowWarnings) {
  if (wrongOrder && !allowWarnings) {
    throw new Error('the maps look out of order (the warning above), so the merged map is most likely wrong: '
      + 'exit status 1 (--allow-warnings lets it pass)');
  }
}

module.exports = { warningText, failOnWarning, printWarnings, failOnWrongOrder };
