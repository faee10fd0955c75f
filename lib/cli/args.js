'use strict';
// The command line's arguments, read with node:util's parseArgs.
const { parseArgs } = require('node:util');
const { UsageError } = require('./errors');

const OUTPUT = { output: { type: 'string', short: 'o' } };
const COMMANDS = {
  merge: { options: { ...OUTPUT, url: { type: 'boolean' } }, operands: 'at least one map file' },
  chain: {
    options: { ...OUTPUT, url: { type: 'boolean' }, inline: { type: 'boolean' }, 'dry-run': { type: 'boolean' } },
    operands: 'one generated file',
  },
  lookup: { options: { json: { type: 'boolean' } }, operands: 'a map or generated file and at least one <line>:<column>' },
  view: { options: { ...OUTPUT, open: { type: 'boolean' } }, operands: 'one map or generated file' },
};

const COMMON = { help: { type: 'boolean', short: 'h' }, version: { type: 'boolean', short: 'V' } };

// parseArgs' message for an option without its value, made one short line.
function usageMessage(command, err) {
  const option = /'(-[^']*)'/.exec(err.message);
  if (err.code === 'ERR_PARSE_ARGS_UNKNOWN_OPTION' && option) return `unknown option ${option[1]} for ${command}`;
  if (err.code === 'ERR_PARSE_ARGS_INVALID_OPTION_VALUE' && /argument missing/.test(err.message)) {
    const names = /^Option '([^']*?)(?: <value>)?'/.exec(err.message);
    return `${names ? names[1] : 'the option'} needs a value`;
  }
  return err.message.split('\n')[0].split('. ')[0];
}

function parsePosition(text) {
  const m = /^(\d+):(\d+)$/.exec(text);
  if (!m || Number(m[1]) < 1 || Number(m[2]) < 1) {
    throw new UsageError(`"${text}" is not a position: lookup takes <line>:<column>, both from 1`);
  }
  return { line: Number(m[1]), column: Number(m[2]) };
}

// { command, ... } with command 'help', 'version' or one of COMMANDS.
function readArgs(argv) {
  if (argv.length === 0 || argv.includes('-h') || argv.includes('--help')) return { command: 'help' };
  if (argv.includes('-V') || argv.includes('--version')) return { command: 'version' };
  const [command, ...rest] = argv;
  const spec = COMMANDS[command];
  if (spec === undefined) {
    throw new UsageError(`unknown command "${command}" (the commands are ${Object.keys(COMMANDS).join(', ')})`);
  }
  let parsed;
  try {
    parsed = parseArgs({ args: rest, options: { ...COMMON, ...spec.options }, allowPositionals: true, strict: true });
  } catch (err) {
    throw new UsageError(usageMessage(command, err));
  }
  const { values, positionals } = parsed;
  const opts = { command, output: values.output ?? null };
  if (command === 'merge') {
    if (positionals.length === 0) throw new UsageError('merge needs at least one map file');
    return { ...opts, maps: positionals, url: Boolean(values.url) };
  }
  if (command === 'lookup') {
    if (positionals.length < 2) throw new UsageError(`lookup needs ${spec.operands}`);
    const [file, ...positions] = positionals;
    return { ...opts, file, positions: positions.map(parsePosition), json: Boolean(values.json) };
  }
  if (positionals.length !== 1) throw new UsageError(`${command} needs ${spec.operands}`);
  if (command === 'view') return { ...opts, file: positionals[0], open: Boolean(values.open) };
  const chain = {
    ...opts, file: positionals[0], url: Boolean(values.url), inline: Boolean(values.inline), dryRun: Boolean(values['dry-run']),
  };
  if (chain.url && chain.inline) throw new UsageError('--url and --inline do not go together: --inline always writes a data: URL');
  if (chain.dryRun && (chain.url || chain.inline || chain.output !== null)) {
    throw new UsageError('--dry-run writes nothing, so it takes no -o, --url or --inline');
  }
  return chain;
}

module.exports = { readArgs };
