'use strict';
// lookup: where positions of the generated code came from.
const { UsageError } = require('../errors');
const { NAME } = require('../help');
const { mergeFlags, mergeOptions, diskFlags, diskOptions, ALLOW_WARNINGS } = require('../args');
const { STDIN, STDIN_LABEL } = require('../input');
const { loadTarget } = require('../target');
const { lookupPositions, formatResult } = require('../lookup');
const { printWarnings, failOnWrongOrder } = require('../warnings');
const { printableJson } = require('../terminal');
const { display, readRules } = require('../../disk/read');

function parsePosition(text) {
  const m = /^(\d+):(\d+)$/.exec(text);
  if (!m || Number(m[1]) < 1 || Number(m[2]) < 1) {
    throw new UsageError(`"${text}" is not a position: lookup takes <line>:<column>, both from 1`);
  }
  return { line: Number(m[1]), column: Number(m[2]) };
}

// How many lines the generated code has, and what to call it: the file's
// when it was read, else those the merged map's mappings cover.
function extent(target) {
  const { path: file, code } = target.generated;
  if (typeof code === 'string') {
    const lines = code.split(/\r?\n|\r/);
    return { lines: lines.length - (lines[lines.length - 1] === '' ? 1 : 0), of: file === null ? STDIN_LABEL : display(file) };
  }
  return { lines: target.map.mappings.split(';').length, of: `the mappings of ${target.chain[0]}` };
}

module.exports = {
  name: 'lookup',
  usage: 'lookup <map or output.js> <line>:<column> [...] [--json] [<merge flags>] [<disk flags>]',
  about: `lookup prints where each position of the generated code came from: source,
line, column, name, and the original line when the map has the source's
content. Lines and columns are 1-based, as editors show them. Given a
generated file, it follows and merges its chain as chain does:

  ${NAME} lookup app.min.js 1:20418`,
  options: {
    json: { type: 'boolean', describe: 'lookup: print the positions as JSON' },
    ...mergeFlags('keep-names', 'source-root', 'keep-paths', 'strict'),
    'allow-warnings': ALLOW_WARNINGS,
    ...diskFlags('root', 'max-file-size', 'max-depth', 'max-maps', 'source-prefix'),
  },

  parse(values, positionals) {
    if (positionals.length < 2) throw new UsageError('lookup needs a map or generated file and at least one <line>:<column>');
    const [file, ...positions] = positionals;
    const { read, limits } = diskOptions(values);
    return {
      file, positions: positions.map(parsePosition), json: Boolean(values.json),
      merge: { ...mergeOptions(values), ...limits }, read, allowWarnings: Boolean(values['allow-warnings']),
    };
  },

  async run(opts) {
    const rules = readRules({ ...opts.read, start: opts.file === STDIN ? null : opts.file });
    const target = await loadTarget(opts.file, rules, opts.merge);
    printWarnings(NAME, target.warnings);
    const results = lookupPositions(target.map, opts.positions, { contentOf: target.contentOf, ...extent(target) });
    if (opts.json) process.stdout.write(`${printableJson(results, 2)}\n`);
    else process.stdout.write(results.map((r) => `${formatResult(r)}\n`).join(''));
    failOnWrongOrder(target, opts.allowWarnings);
  },
};
