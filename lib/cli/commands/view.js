'use strict';
// view: one self-contained HTML page of the merged map (the page is ../view.js).
const { UsageError } = require('../errors');
const { NAME } = require('../help');
const { OUTPUT, mergeFlags, mergeOptions, diskFlags, diskOptions, ALLOW_WARNINGS } = require('../args');
const { STDIN } = require('../input');
const { loadTarget } = require('../target');
const { printWarnings, failOnWrongOrder } = require('../warnings');
const { readRules } = require('../../disk/read');

module.exports = {
  name: 'view',
  usage: 'view <map or output.js> [-o <page.html>] [--open] [<merge flags>] [<disk flags>]',
  about: `view writes one self-contained HTML page that shows the merged map: the
generated code and the original sources side by side. Without -o the page is
<generated file>.view.html (or <map without .map>.view.html) in the current
folder.`,
  options: {
    output: OUTPUT,
    open: { type: 'boolean', describe: `view: print the page's file:// URL and open it with
the platform's opener (xdg-open, open, rundll32)` },
    ...mergeFlags('keep-names', 'drop-unreferenced', 'source-root', 'keep-paths', 'strict'),
    'allow-warnings': ALLOW_WARNINGS,
    ...diskFlags('root', 'max-file-size', 'max-depth', 'max-maps', 'source-prefix'),
  },

  parse(values, positionals) {
    if (positionals.length !== 1) throw new UsageError('view needs one map or generated file');
    const { read, limits } = diskOptions(values);
    return {
      file: positionals[0], output: values.output ?? null, open: Boolean(values.open),
      merge: { ...mergeOptions(values), ...limits }, read, allowWarnings: Boolean(values['allow-warnings']),
    };
  },

  async run(opts) {
    const { runView } = require('../view');
    const rules = readRules({ ...opts.read, start: opts.file === STDIN ? null : opts.file });
    const target = await loadTarget(opts.file, rules, opts.merge, { withCode: true });
    printWarnings(NAME, target.warnings);
    await runView(target, { output: opts.output, open: opts.open, name: NAME });
    failOnWrongOrder(target, opts.allowWarnings);
  },
};
