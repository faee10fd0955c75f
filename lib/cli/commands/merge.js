'use strict';
// merge: the maps given, last step first, into one.
const { UsageError } = require('../errors');
const { NAME } = require('../help');
const { OUTPUT, URL } = require('../args');
const { readInput, label, writeOutput, STDIN } = require('../input');
const { mergeTexts } = require('../addon');
const { mergeWarnings, printWarnings } = require('../warnings');

function parsedOrNull(text) {
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

module.exports = {
  name: 'merge',
  usage: 'merge <last.map> [<map> ...] <first.map> [-o <out.map>] [--url]',
  about: `Order of the maps: LAST transformation first. The first file is the map of the
final output (for example the minifier's); each following file is the map of
the step that ran before it; the last file is the map of the first step, whose
sources are the original files. For tsc, then Babel, then terser:

  ${NAME} merge app.min.js.map app.babel.js.map app.tsc.js.map -o app.map`,
  options: { output: OUTPUT, url: URL },

  parse(values, positionals) {
    if (positionals.length === 0) throw new UsageError('merge needs at least one map file');
    return { maps: positionals, output: values.output ?? null, url: Boolean(values.url) };
  },

  async run(opts) {
    if (opts.maps.filter((f) => f === STDIN).length > 1) throw new UsageError('standard input (-) can be given once');
    const texts = [];
    for (const file of opts.maps) texts.push(await readInput(file));
    const labels = opts.maps.map(label);
    const merged = mergeTexts(labels, texts);
    const document = merged.toString();
    printWarnings(NAME, mergeWarnings(labels, texts.map(parsedOrNull), JSON.parse(document)));
    writeOutput(opts.output, opts.url ? merged.toUrl() : document);
  },
};
