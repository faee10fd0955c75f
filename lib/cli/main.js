'use strict';
// The commands of the command line.
const path = require('node:path');
const { UsageError } = require('./errors');
const { NAME, HELP } = require('./help');
const { readArgs } = require('./args');
const { readInput, label, writeOutput, STDIN } = require('./input');
const { mergeTexts } = require('./addon');
const { followChain } = require('./follow');
const { loadTarget, mergeFound } = require('./target');
const { lookupPositions, formatResult } = require('./lookup');
const { mergeWarnings, printWarnings } = require('./warnings');
const { mapComment } = require('./map_url');

async function runMerge(opts) {
  if (opts.maps.filter((f) => f === STDIN).length > 1) throw new UsageError('standard input (-) can be given once');
  const texts = [];
  for (const file of opts.maps) texts.push(await readInput(file));
  const labels = opts.maps.map(label);
  const merged = mergeTexts(labels, texts);
  const document = merged.toString();
  printWarnings(NAME, mergeWarnings(labels, texts.map(parsedOrNull), JSON.parse(document)));
  writeOutput(opts.output, opts.url ? merged.toUrl() : document);
}

function parsedOrNull(text) {
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

// The output file's code with its sourceMappingURL comment holding `url`.
function inlined(start, url) {
  const { code, comment } = start;
  if (comment) return code.slice(0, comment.start) + url + code.slice(comment.end);
  const style = start.path !== null && start.path.endsWith('.css') ? 'block' : 'line';
  return `${code}${code.endsWith('\n') || code === '' ? '' : '\n'}${mapComment(style, url)}\n`;
}

async function runChain(opts) {
  if (opts.output !== null && opts.file !== STDIN && path.resolve(opts.output) === path.resolve(opts.file)) {
    throw new UsageError('-o names the file the chain starts from; write to another file');
  }
  const found = await followChain(opts.file);
  if (opts.dryRun) {
    printWarnings(NAME, found.warnings);
    process.stdout.write(found.steps.map((s) => `${s.label}\n`).join(''));
    return;
  }
  const { merged, warnings } = mergeFound(found);
  printWarnings(NAME, warnings);
  if (opts.inline) {
    const copy = inlined(found.start, merged.toUrl());
    if (opts.output === null || opts.output === STDIN) process.stdout.write(copy);
    else writeOutput(opts.output, copy);
    return;
  }
  writeOutput(opts.output, opts.url ? merged.toUrl() : merged.toString());
}

async function runLookup(opts) {
  const target = await loadTarget(opts.file);
  printWarnings(NAME, target.warnings);
  const results = lookupPositions(target.map, opts.positions);
  if (opts.json) process.stdout.write(`${JSON.stringify(results, null, 2)}\n`);
  else process.stdout.write(results.map((r) => `${formatResult(r)}\n`).join(''));
}

async function runView(opts) {
  const { runView: view } = require('./view');
  const target = await loadTarget(opts.file);
  printWarnings(NAME, target.warnings);
  await view(target, { output: opts.output, open: opts.open });
}

const COMMANDS = { merge: runMerge, chain: runChain, lookup: runLookup, view: runView };

async function run(argv) {
  const opts = readArgs(argv);
  if (opts.command === 'help') {
    process.stdout.write(`${HELP}\n`);
    return;
  }
  if (opts.command === 'version') {
    process.stdout.write(`${require('../../package.json').version}\n`);
    return;
  }
  await COMMANDS[opts.command](opts);
}

// Runs the command line and sets the exit status: 1 for a failure, which
// names the file at fault, 2 for a usage error.
async function main(argv) {
  try {
    await run(argv);
  } catch (err) {
    const oneLine = String(err && err.message).split('\n')[0];
    const hint = err instanceof UsageError ? ` (see ${NAME} --help)` : '';
    process.stderr.write(`${NAME}: ${oneLine}${hint}\n`);
    process.exitCode = err instanceof UsageError ? 2 : 1;
  }
}

module.exports = { main };
