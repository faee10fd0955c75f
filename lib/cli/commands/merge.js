'use strict';
// merge: the maps given, last step first, into one.
const path = require('node:path');
const { UsageError } = require('../errors');
const { NAME } = require('../help');
const { OUTPUT, URL, mergeFlags, mergeOptions, diskFlags, diskOptions, ALLOW_WARNINGS } = require('../args');
const { readInput, label, writeOutput, STDIN } = require('../input');
const { mergeTexts } = require('../addon');
const { printWarnings, failOnWrongOrder } = require('../warnings');
const { readRules } = require('../../disk/read');
const { rebaseStep } = require('../../disk/rebase');

// The folder of a map given (the working folder for standard input).
function folderOf(file) {
  return file === STDIN ? process.cwd() : path.dirname(path.resolve(file));
}

module.exports = {
  name: 'merge',
  usage: 'merge <last.map> [<map> ...] <first.map> [-o <out.map>] [--url] [<merge flags>]',
  about: `Order of the maps: LAST transformation first. The first file is the map of the
final output (for example the minifier's); each following file is the map of
the step that ran before it; the last file is the map of the first step, whose
sources are the original files. For tsc, then Babel, then terser:

  ${NAME} merge app.min.js.map app.babel.js.map app.tsc.js.map -o app.map`,
  options: {
    output: OUTPUT, url: URL, ...mergeFlags('keep-names', 'drop-unreferenced', 'ignore-list', 'file', 'source-root', 'keep-paths', 'null-contents', 'debug-id', 'range-mappings', 'strict'),
    'allow-warnings': ALLOW_WARNINGS, ...diskFlags('max-file-size'),
  },

  parse(values, positionals) {
    if (positionals.length === 0) throw new UsageError('merge needs at least one map file');
    return {
      maps: positionals, output: values.output ?? null, url: Boolean(values.url), merge: mergeOptions(values),
      read: diskOptions(values).read, allowWarnings: Boolean(values['allow-warnings']),
    };
  },

  async run(opts) {
    if (opts.maps.filter((f) => f === STDIN).length > 1) throw new UsageError('standard input (-) can be given once');
    const rules = readRules(opts.read);
    // Each map names its sources relative to its own folder; the merged map
    // names them relative to the -o file's, or else the first map's. A map
    // from standard input has no folder: it is taken as it is.
    const toDir = folderOf(opts.output !== null && opts.output !== STDIN ? opts.output : opts.maps[0]);
    const texts = [];
    for (const file of opts.maps) {
      const text = await readInput(file, rules);
      texts.push(file === STDIN ? text : rebaseStep({ text, dir: folderOf(file) }, toDir).text);
    }
    const labels = opts.maps.map(label);
    const result = mergeTexts(labels, texts, opts.merge);
    printWarnings(NAME, result.warnings);
    writeOutput(opts.output, opts.url ? result.merged.toUrl() : result.merged.toBuffer());
    failOnWrongOrder(result, opts.allowWarnings);
  },
};
