'use strict';
// The command line's arguments, read with node:util's parseArgs against the
// table of the commands (commands/).
const { parseArgs } = require('node:util');
const { UsageError } = require('./errors');

// An option as a command's table gives it: parseArgs' `type` and `short`,
// `value` (the name of a string option's value in the help), and `describe`,
// its lines in the help.
const OUTPUT = { type: 'string', short: 'o', value: 'file', describe: 'write to <file> instead of standard output' };
const URL = { type: 'boolean', describe: 'write a data: URL (base64) instead of the JSON document' };

// The flags of the add-on's merge options, for the commands that merge: each
// has `option`, the key of mergeMaps' options it sets.
const MERGE = {
  'keep-names': {
    type: 'boolean', option: 'keepNames',
    describe: `a segment keeps the name that a later map gives it
where the earlier map gives it none`,
  },
  'drop-unreferenced': {
    type: 'boolean', option: 'dropUnreferenced',
    describe: `list only the sources, contents and names that some
segment refers to`,
  },
  'ignore-list': {
    type: 'boolean', option: 'ignoreList',
    describe: `read the maps' ignore lists and write the sources
they lead to as the merged map's ignoreList`,
  },
  file: { type: 'string', value: 'name', option: 'file', describe: 'write <name> as the merged map\'s "file"' },
  'source-root': {
    type: 'boolean', option: 'sourceRoot',
    describe: `join each map's sourceRoot to its sources (ECMA-426)
before the merge`,
  },
  'keep-paths': {
    type: 'boolean', option: 'keepPaths',
    describe: `keep absolute paths and URLs as the maps give them (by
default an absolute path loses its leading "/")`,
  },
  'null-contents': {
    type: 'boolean', option: 'nullContents',
    describe: `write null, not "", for a source whose content no map
carries, and keep a null source`,
  },
  'debug-id': {
    // --debug-id alone carries the final output's debugId; readArgs gives it
    // the value '' (parseArgs has no option whose value may be left out).
    type: 'string', value: 'uuid', option: 'debugId', optionalValue: true,
    describe: `write a debugId: the final output's map's, or with
--debug-id=<uuid> that one`,
  },
  'range-mappings': {
    type: 'boolean', option: 'rangeMappings',
    describe: `read the maps' rangeMappings, follow their ranges
through the chain and write those of the result`,
  },
  strict: {
    type: 'boolean', option: 'strict',
    describe: 'a warning is a failure: the first one stops the command',
  },
};

// Not a merge option: what the command's exit status says of the warnings.
const ALLOW_WARNINGS = {
  type: 'boolean',
  describe: `exit with status 0 after a warning that the maps look
out of order (by default such a merge exits with 1)`,
};

// The merge flags named in `names`, as a command's table takes them.
function mergeFlags(...names) {
  return Object.fromEntries(names.map((name) => [name, MERGE[name]]));
}

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

// mergeMaps' options for the merge flags among parseArgs' `values`.
function mergeOptions(values) {
  const options = {};
  for (const [name, { option }] of Object.entries(MERGE)) {
    if (values[name] !== undefined) options[option] = values[name];
  }
  if (options.debugId === '') options.debugId = true;
  if (typeof options.debugId === 'string' && !UUID.test(options.debugId)) {
    throw new UsageError(`--debug-id takes a UUID (8-4-4-4-12 hexadecimal digits), not "${options.debugId}"`);
  }
  return options;
}

// The flags of the files read and the tree followed, for the commands that
// read the disk. `option`, for those that mergeMaps takes too, is its key.
const DISK = {
  root: {
    type: 'string', value: 'dir',
    describe: `read the files that maps name only inside <dir> (by
default the nearest folder at or above the file given
that holds a package.json or .git, else the current
folder, or the file's own when it lies elsewhere)`,
  },
  'max-file-size': {
    type: 'string', value: 'n',
    describe: `read no file larger than <n> bytes (k, M and G count
1024s; by default 1G)`,
  },
  'max-depth': {
    type: 'string', value: 'n', option: 'maxDepth',
    describe: 'follow a tree of maps at most <n> maps deep (256)',
  },
  'max-maps': {
    type: 'string', value: 'n', option: 'maxMaps',
    describe: 'follow a tree of at most <n> maps (100000)',
  },
  'source-prefix': {
    type: 'string', multiple: true, value: 'prefix>=<folder',
    describe: `look for a source that starts with <prefix> (a bundler's
URL: webpack://app/, /@fs/) in <folder>, the rest of it
relative to that folder; the merged map keeps the URL
(repeatable; the longest prefix that fits is taken)`,
  },
};

// The words of the messages that name the flag widening each rule.
const DISK_HINTS = { root: '--root', maxFileSize: '--max-file-size', maxDepth: '--max-depth', maxMaps: '--max-maps' };

// --source-prefix's values, <prefix>=<folder> each, as readRules takes them.
function sourcePrefixes(values) {
  const prefixes = {};
  for (const text of values ?? []) {
    const at = text.indexOf('=');
    if (at < 1 || at === text.length - 1) {
      throw new UsageError(`--source-prefix takes <prefix>=<folder> (webpack://app/=.), not "${text}"`);
    }
    prefixes[text.slice(0, at)] = text.slice(at + 1);
  }
  return prefixes;
}

// The disk flags named in `names`, as a command's table takes them.
function diskFlags(...names) {
  return Object.fromEntries(names.map((name) => [name, DISK[name]]));
}

const UNITS = { '': 1, k: 2 ** 10, M: 2 ** 20, G: 2 ** 30 };

// A whole number of the flag `name`, with a unit when `units`.
function wholeNumber(name, text, units = false) {
  const m = (units ? /^(\d+)([kMG]?)$/ : /^(\d+)()$/).exec(text);
  const value = m === null ? NaN : Number(m[1]) * UNITS[m[2]];
  if (!Number.isSafeInteger(value)) {
    throw new UsageError(`--${name} takes a whole number${units ? ' of bytes (k, M or G after it count 1024s)' : ''}, not "${text}"`);
  }
  return value;
}

// What the disk flags among parseArgs' `values` ask for: { read, limits }:
// the options of readRules, and the limits of the tree (also mergeMaps's).
function diskOptions(values) {
  const read = { hints: DISK_HINTS, sourcePrefixes: sourcePrefixes(values['source-prefix']) };
  if (values.root !== undefined) read.root = values.root;
  if (values['max-file-size'] !== undefined) read.maxFileSize = wholeNumber('max-file-size', values['max-file-size'], true);
  const limits = {};
  for (const name of ['max-depth', 'max-maps']) {
    if (values[name] !== undefined) limits[DISK[name].option] = wholeNumber(name, values[name]);
  }
  return { read, limits };
}

// The options every command takes, answered before any command runs.
const COMMON = {
  version: { type: 'boolean', short: 'V', describe: 'print the version' },
  help: { type: 'boolean', short: 'h', describe: 'show this help' },
};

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

// The options of a table as parseArgs takes them.
function parseArgsOptions(options) {
  return Object.fromEntries(Object.entries(options).map(([name, { type, short, multiple }]) => [name, {
    type, ...(short ? { short } : {}), ...(multiple ? { multiple } : {}),
  }]));
}

// { command: 'help' }, { command: 'version' }, or { command, opts }: the entry
// of `commands` named first and what its parse made of the rest.
function readArgs(argv, commands) {
  if (argv.length === 0 || argv.includes('-h') || argv.includes('--help')) return { command: 'help' };
  if (argv.includes('-V') || argv.includes('--version')) return { command: 'version' };
  const [name, ...rest] = argv;
  const command = commands.find((c) => c.name === name);
  if (command === undefined) {
    throw new UsageError(`unknown command "${name}" (the commands are ${commands.map((c) => c.name).join(', ')})`);
  }
  const table = { ...COMMON, ...command.options };
  // An option whose value may be left out, given alone, is given '' instead.
  const bare = new Set(Object.entries(table).filter(([, { optionalValue }]) => optionalValue).map(([name]) => `--${name}`));
  const args = rest.map((arg) => (bare.has(arg) ? `${arg}=` : arg));
  let parsed;
  try {
    parsed = parseArgs({ args, options: parseArgsOptions(table), allowPositionals: true, strict: true });
  } catch (err) {
    throw new UsageError(usageMessage(name, err));
  }
  return { command, opts: command.parse(parsed.values, parsed.positionals) };
}

module.exports = {
  readArgs, mergeFlags, mergeOptions, diskFlags, diskOptions, OUTPUT, URL, COMMON, ALLOW_WARNINGS,
};
