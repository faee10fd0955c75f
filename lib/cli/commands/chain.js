'use strict';
// chain: follows the sourceMappingURL comments back from a generated file and
// merges the maps found.
const path = require('node:path');
const { UsageError } = require('../errors');
const { NAME } = require('../help');
const { OUTPUT, URL, mergeFlags, mergeOptions, diskFlags, diskOptions, ALLOW_WARNINGS } = require('../args');
const { writeOutput, STDIN } = require('../input');
const { followChain, mergeFound } = require('../target');
const { printWarnings, failOnWrongOrder } = require('../warnings');
const { printable } = require('../terminal');
const { mapComment } = require('../../disk/map_url');
const { readRules } = require('../../disk/read');
const { findTree } = require('../../disk/loader');

// The maps of the tree below the chain, each under the map that named its
// file, indented two spaces a level.
function treeLines(loaded) {
  const lines = [];
  const under = (importer, depth) => {
    for (const map of loaded.filter((l) => l.importer === importer && l.depth === depth)) {
      lines.push(`${'  '.repeat(depth + 1)}${map.label}`);
      under(map.source, depth + 1);
    }
  };
  under(null, 0);
  return lines;
}

// The output file's code with its sourceMappingURL comment holding `url`.
function inlined(start, url) {
  const { code, comment } = start;
  if (comment) return code.slice(0, comment.start) + url + code.slice(comment.end);
  const style = start.path !== null && start.path.endsWith('.css') ? 'block' : 'line';
  return `${code}${code.endsWith('\n') || code === '' ? '' : '\n'}${mapComment(style, url)}\n`;
}

// The folder the sources of the merged map are named relative to: that of
// the -o file; for --inline to standard output, that of the file the copy
// stands for; else that of the chain's first map.
function outputFolder(opts, found) {
  if (opts.output !== null && opts.output !== STDIN) return path.dirname(path.resolve(opts.output));
  if (opts.inline) return found.start.path === null ? process.cwd() : path.dirname(found.start.path);
  return found.steps[0].dir;
}

module.exports = {
  name: 'chain',
  usage: 'chain <output.js> [-o <out.map>] [--url | --inline] [--dry-run] [<merge flags>] [<disk flags>]',
  about: `chain follows the chain from a generated file by itself: the file's last
sourceMappingURL comment (a path relative to the file, or a data: URL), or
else <file>.map beside it, then the same for the source of that map, and so
on back to the original sources, through every source of a bundle that has
a map of its own; then it merges the maps it found:

  ${NAME} chain app.min.js -o app.map`,
  options: {
    output: OUTPUT,
    url: URL,
    inline: {
      type: 'boolean',
      describe: `chain: write a copy of the output file whose
sourceMappingURL comment holds the merged map as a
data: URL, to the -o file or standard output (the
output file itself is left as it is)`,
    },
    'dry-run': {
      type: 'boolean',
      describe: `chain: print the maps found, one a line, in merge order
(last step first), then the maps of the sources below
them, each indented under the map that names it; and
merge nothing`,
    },
    ...mergeFlags('keep-names', 'drop-unreferenced', 'ignore-list', 'file', 'source-root', 'keep-paths', 'null-contents', 'debug-id', 'range-mappings', 'strict'),
    'allow-warnings': ALLOW_WARNINGS,
    ...diskFlags('root', 'max-file-size', 'max-depth', 'max-maps', 'source-prefix'),
  },

  parse(values, positionals) {
    if (positionals.length !== 1) throw new UsageError('chain needs one generated file');
    const { read, limits } = diskOptions(values);
    const opts = {
      file: positionals[0], output: values.output ?? null,
      url: Boolean(values.url), inline: Boolean(values.inline), dryRun: Boolean(values['dry-run']),
      merge: { ...mergeOptions(values), ...limits }, read, limits, allowWarnings: Boolean(values['allow-warnings']),
    };
    if (opts.url && opts.inline) throw new UsageError('--url and --inline do not go together: --inline always writes a data: URL');
    if (opts.dryRun && (opts.url || opts.inline || opts.output !== null)) {
      throw new UsageError('--dry-run writes nothing, so it takes no -o, --url or --inline');
    }
    // --source-root and --keep-paths change the tree followed too, so --dry-run takes them.
    const shaping = ['keep-names', 'drop-unreferenced', 'ignore-list', 'file', 'null-contents', 'debug-id', 'range-mappings']
      .filter((name) => values[name] !== undefined);
    if (opts.dryRun && shaping.length > 0) {
      throw new UsageError(`--dry-run merges nothing, so it takes no --${shaping[0]}`);
    }
    return opts;
  },

  async run(opts) {
    if (opts.output !== null && opts.file !== STDIN && path.resolve(opts.output) === path.resolve(opts.file)) {
      throw new UsageError('-o names the file the chain starts from; write to another file');
    }
    const rules = readRules({ ...opts.read, start: opts.file === STDIN ? null : opts.file });
    const found = await followChain(opts.file, rules);
    if (opts.dryRun) {
      const lines = [...found.steps.map((s) => s.label), ...treeLines(findTree(found, rules, opts.limits))];
      process.stdout.write(lines.map((l) => `${printable(l)}\n`).join(''));
      return;
    }
    const result = await mergeFound(found, rules, opts.merge, outputFolder(opts, found));
    const { merged } = result;
    printWarnings(NAME, result.warnings);
    if (opts.inline) {
      const copy = inlined(found.start, merged.toUrl());
      if (opts.output === null || opts.output === STDIN) process.stdout.write(copy);
      else writeOutput(opts.output, copy);
    } else {
      writeOutput(opts.output, opts.url ? merged.toUrl() : merged.toBuffer());
    }
    failOnWrongOrder(result, opts.allowWarnings);
  },
};
