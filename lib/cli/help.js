'use strict';
// The usage text of the command line, made from the commands' tables: their
// usage lines, their paragraphs, and their options with the common ones last.

const NAME = 'vornik-sourcemap';

const INTRO = `Merges the source maps of a build chain into one map that leads from the final
output straight back to the original sources.`;

const CLOSING = `A file name of - reads standard input (one of merge's maps, or the file that
chain, lookup and view start from).

The merge flags (--keep-names, --drop-unreferenced, --ignore-list, --file,
--source-root, --keep-paths, --null-contents, --debug-id, --range-mappings and
--strict) ask for more than the plain merge of the chain, which is what comes
out without them. merge and chain take them all, view --keep-names,
--drop-unreferenced, --source-root, --keep-paths and --strict, lookup
--keep-names, --source-root, --keep-paths and --strict.

Warnings about likely mistakes (maps in the wrong order, a map with several
sources before the last map) go to standard error and change nothing; a merge
whose maps look out of order still writes its output but exits with status 1,
unless --allow-warnings is given; with --strict the first warning stops the
command, as a file that is not a source map does.

The disk flags (--root, --max-file-size, --max-depth and --max-maps) set what
chain, lookup and view read: a file that a map or generated file names (a
map, a source, a map's "file") only when it is a regular file of at most
--max-file-size bytes inside the root folder (--root), never a file outside
it, a FIFO, a device or /proc; a tree of maps at most --max-depth maps deep
and of at most --max-maps maps.

A file that cannot be read or is not a source map stops the merge with a
one-line message naming it, and the exit status is 1 (2 for a usage error).`;

// Where an option's description starts, and its first column.
const DESCRIBE_AT = 23;

function optionLines(name, { short, value, optionalValue, describe }) {
  const valued = optionalValue ? `[=<${value}>]` : ` <${value}>`;
  const flags = `${short ? `-${short}, ` : ''}--${name}${value ? valued : ''}`;
  const lines = describe.split('\n').map((line) => ' '.repeat(DESCRIBE_AT) + line);
  // Flags too long for their column stand on a line of their own.
  if (`  ${flags}`.length >= DESCRIBE_AT) return [`  ${flags}`, ...lines].join('\n');
  lines[0] = `  ${flags}`.padEnd(DESCRIBE_AT) + lines[0].trimStart();
  return lines.join('\n');
}

// `commands` as main.js lists them; `common` the options every
// command takes.
function helpText(commands, common) {
  const usage = commands.map((c, i) => `${i === 0 ? 'Usage: ' : '       '}${NAME} ${c.usage}`).join('\n');
  // An option that several commands take is listed once, where it first comes.
  const options = new Map();
  for (const c of commands) for (const [name, option] of Object.entries(c.options)) options.set(name, option);
  for (const [name, option] of Object.entries(common)) options.set(name, option);
  const listed = [...options].map(([name, option]) => optionLines(name, option)).join('\n');
  return [usage, INTRO, ...commands.map((c) => c.about), `Options:\n${listed}`, CLOSING].join('\n\n');
}

module.exports = { NAME, helpText };
