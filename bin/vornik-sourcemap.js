#!/usr/bin/env node
'use strict';
// Command line: merges the source map files of a build chain into one.
const fs = require('node:fs');
const path = require('node:path');

const NAME = 'vornik-sourcemap';

const HELP = `Usage: ${NAME} merge <last.map> [<map> ...] <first.map> [-o <out.map>] [--url]

Merges the source maps of a build chain into one map that leads from the final
output straight back to the original sources.

Order of the maps: LAST transformation first. The first file is the map of the
final output (for example the minifier's); each following file is the map of
the step that ran before it; the last file is the map of the first step, whose
sources are the original files. For tsc, then Babel, then terser:

  ${NAME} merge app.min.js.map app.babel.js.map app.tsc.js.map -o app.map

Options:
  -o, --output <file>  write to <file> instead of standard output
  --url                write a data: URL (base64) instead of the JSON document
  -h, --help           show this help

A file that cannot be read or is not a source map stops the merge with a
one-line message naming it, and the exit status is 1 (2 for a usage error).`;

class UsageError extends Error {}

function parseArgs(argv) {
  const opts = { maps: [], output: null, url: false, help: false };
  const args = [...argv];
  if (args.length === 0 || args.includes('-h') || args.includes('--help')) return { ...opts, help: true };
  const command = args.shift();
  if (command !== 'merge') throw new UsageError(`unknown command "${command}" (the only command is "merge")`);
  while (args.length > 0) {
    const arg = args.shift();
    if (arg === '-o' || arg === '--output') {
      if (args.length === 0) throw new UsageError(`${arg} needs a file name`);
      opts.output = args.shift();
    } else if (arg.startsWith('--output=')) {
      opts.output = arg.slice('--output='.length);
    } else if (arg === '--url') {
      opts.url = true;
    } else if (arg === '--') {
      opts.maps.push(...args.splice(0));
    } else if (arg.startsWith('-') && arg !== '-') {
      throw new UsageError(`unknown option ${arg}`);
    } else {
      opts.maps.push(arg);
    }
  }
  if (opts.maps.length === 0) throw new UsageError('merge needs at least one map file');
  return opts;
}

// A failure that names the file it is about.
class FileError extends Error {
  constructor(file, reason) {
    super(`${file}: ${reason}`);
  }
}

function readMap(file) {
  try {
    return fs.readFileSync(file, 'utf8');
  } catch (err) {
    const reasons = { ENOENT: 'no such file', EISDIR: 'is a directory', EACCES: 'permission denied' };
    throw new FileError(file, `cannot read: ${reasons[err.code] || err.message}`);
  }
}

function loadAddon() {
  try {
    return require(path.join(__dirname, '..')).SourceMap;
  } catch (err) {
    throw new Error(`the native add-on is not built (run \`npm run build\`): ${err.message.split('\n')[0]}`);
  }
}

// A failed merge names the file at fault: the input that the add-on's message
// counts ("input map N", from 0 in the order given) or else the first file
// that does not merge on its own.
function merge(SourceMap, files, texts) {
  try {
    return SourceMap.mergeMaps(texts);
  } catch (err) {
    const counted = /input map (\d+)/.exec(err.message);
    if (counted && Number(counted[1]) < files.length) {
      throw new FileError(files[Number(counted[1])], `not a valid source map: ${err.message}`);
    }
    for (let i = 0; i < texts.length; i++) {
      try {
        SourceMap.mergeMaps([texts[i]]);
      } catch {
        throw new FileError(files[i], `not a valid source map: ${err.message}`);
      }
    }
    throw new Error(`merge failed: ${err.message}`);
  }
}

function run(argv) {
  const opts = parseArgs(argv);
  if (opts.help) {
    process.stdout.write(`${HELP}\n`);
    return;
  }
  const texts = opts.maps.map(readMap);
  const SourceMap = loadAddon();
  const merged = merge(SourceMap, opts.maps, texts);
  const text = opts.url ? merged.toUrl() : merged.toString();
  if (opts.output === null || opts.output === '-') {
    process.stdout.write(`${text}\n`);
    return;
  }
  try {
    fs.writeFileSync(opts.output, text);
  } catch (err) {
    throw new FileError(opts.output, `cannot write: ${err.code || err.message}`);
  }
}

try {
  run(process.argv.slice(2));
} catch (err) {
  const oneLine = String(err.message).split('\n')[0];
  const hint = err instanceof UsageError ? ` (see ${NAME} --help)` : '';
  process.stderr.write(`${NAME}: ${oneLine}${hint}\n`);
  process.exitCode = err instanceof UsageError ? 2 : 1;
}
