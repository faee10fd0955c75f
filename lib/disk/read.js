'use strict';
// Reading the files of a build. A map or a source may come from anyone (a
// dependency, a downloaded artifact, a cloned repository) and name any path,
// so a file that one of them names is read only when it is a regular file
// of at most `maxFileSize` bytes inside the root folder: never a FIFO, a
// device or /proc, never a file outside the build. A file the caller names
// itself is the caller's choice: only the size limit holds for it.
//
// Errors are plain Errors whose message starts with the file as the user is
// shown it, with the path as `file`.
const fs = require('node:fs');
const path = require('node:path');

// 1 GB: a larger text exceeds what a JavaScript string holds anyway.
const DEFAULT_MAX_FILE_SIZE = 2 ** 30;
// The smallest piece read at a time, for a file whose size is not known.
const READ_AT_LEAST = 65536;
// What marks the top folder of a build.
const ROOT_MARKERS = ['package.json', '.git'];
// Linux file systems whose files the kernel makes up as they are read
// (statfs magic numbers): proc and sysfs.
const SYSTEM_FILE_SYSTEMS = new Set([0x9fa0, 0x62656572]);
// The options that widen each rule, as the files API names them.
const API_HINTS = {
  root: 'the `root` option', maxFileSize: 'the `maxFileSize` option', maxDepth: 'the `maxDepth` option', maxMaps: 'the `maxMaps` option',
};

const REASONS = { ENOENT: 'no such file', ENOTDIR: 'no such file', EISDIR: 'is a directory', EACCES: 'permission denied' };

// A path as the user is shown it: relative to the working folder when inside it.
function display(file) {
  const relative = path.relative(process.cwd(), file);
  return relative && !relative.startsWith('..') && !path.isAbsolute(relative) ? relative : file;
}

// An Error about the file at `file`: "<file as shown>: <reason>".
function fileError(file, reason) {
  const error = new Error(`${display(file)}: ${reason}`);
  error.file = file;
  return error;
}

function isFile(file) {
  try {
    return fs.statSync(file).isFile();
  } catch {
    return false;
  }
}

// The nearest folder at or above `from` that holds a package.json or .git,
// or null.
function buildFolder(from) {
  for (let dir = path.resolve(from); ; dir = path.dirname(dir)) {
    if (ROOT_MARKERS.some((marker) => fs.existsSync(path.join(dir, marker)))) return dir;
    if (path.dirname(dir) === dir) return null;
  }
}

// The rules that files are read under: { root, maxFileSize, hints }, root a
// real path. `root` by default is the build folder of `start` (the file the
// caller names, or null), else the working folder when it holds `start`,
// else the folder of `start` (a working folder elsewhere would refuse even
// the map beside it). `hints` name, for the messages, the options that widen
// the rules (the files API's by default). `sourcePrefixes` ({ prefix: folder
// }) names the folder that a URL prefix of a bundler's sources stands for
// when files are looked for (find.js); the folders are against the working
// folder, and their files are read under the same rules.
function readRules({
  start = null, root, maxFileSize = DEFAULT_MAX_FILE_SIZE, hints = API_HINTS, sourcePrefixes = {},
} = {}) {
  const folder = root ?? defaultRoot(start);
  let real;
  try {
    real = fs.realpathSync(folder);
  } catch {
    throw fileError(path.resolve(folder), 'the root folder does not exist');
  }
  if (!fs.statSync(real).isDirectory()) throw fileError(path.resolve(folder), 'the root is not a folder');
  const prefixes = Object.entries(sourcePrefixes)
    .map(([prefix, folder]) => ({ prefix, folder: path.resolve(folder) }))
    .sort((a, b) => b.prefix.length - a.prefix.length);
  return { root: real, maxFileSize, hints, sourcePrefixes: prefixes };
}

function defaultRoot(start) {
  const from = start === null ? process.cwd() : path.dirname(path.resolve(start));
  const build = buildFolder(from);
  if (build !== null) return build;
  return isInside(from, process.cwd()) ? process.cwd() : from;
}

function isInside(file, folder) {
  const relative = path.relative(folder, file);
  return relative === '' || (!relative.startsWith(`..${path.sep}`) && relative !== '..' && !path.isAbsolute(relative));
}

function isSystemFile(file) {
  if (process.platform !== 'linux') return false;
  try {
    return SYSTEM_FILE_SYSTEMS.has(fs.statfsSync(file).type);
  } catch {
    return false;
  }
}

// The bytes of the open file `fd` to its end, refused past `limit` bytes;
// `size` is what its status says it holds (0 for files made up as read).
function readBounded(fd, file, size, rules) {
  const parts = [];
  let total = 0;
  for (;;) {
    // Room for the rest and one byte more, which shows the end.
    const buffer = Buffer.allocUnsafe(Math.max(Math.min(rules.maxFileSize, size - total) + 1, READ_AT_LEAST));
    const read = fs.readSync(fd, buffer, 0, buffer.length, null);
    if (read === 0) break;
    total += read;
    if (total > rules.maxFileSize) throw tooLarge(file, rules);
    parts.push(read === buffer.length ? buffer : buffer.subarray(0, read));
  }
  return Buffer.concat(parts, total);
}

function tooLarge(file, rules) {
  return fileError(file, `cannot read: larger than ${rules.maxFileSize} bytes (${rules.hints.maxFileSize} raises the limit)`);
}

// The text of the file at `file` (UTF-8), read under `rules`. `given`: the
// caller named the file itself, so it may lie anywhere and be of any type.
function readFile(file, rules, { given = false } = {}) {
  let real;
  try {
    real = fs.realpathSync(file);
  } catch (err) {
    throw fileError(file, `cannot read: ${REASONS[err.code] || err.code || err.message}`);
  }
  if (!given && !isInside(real, rules.root)) {
    const link = real === path.resolve(file) ? '' : `a link to ${real}, `;
    throw fileError(file, `cannot read: ${link}outside the root folder ${rules.root} (${rules.hints.root} allows another)`);
  }
  if (!given && isSystemFile(real)) throw fileError(file, 'cannot read: a file of the system, not of a build');
  let fd;
  try {
    // Not blocking: a FIFO opens at once, and is then refused for what it is.
    fd = fs.openSync(real, given ? 'r' : fs.constants.O_RDONLY | (fs.constants.O_NONBLOCK ?? 0));
  } catch (err) {
    throw fileError(file, `cannot read: ${REASONS[err.code] || err.code || err.message}`);
  }
  try {
    const stat = fs.fstatSync(fd);
    if (stat.isDirectory()) throw fileError(file, 'cannot read: is a directory');
    if (!given && !stat.isFile()) throw fileError(file, 'cannot read: not a regular file');
    if (stat.size > rules.maxFileSize) throw tooLarge(file, rules);
    const bytes = readBounded(fd, file, stat.size, rules);
    try {
      return bytes.toString('utf8');
    } catch {
      throw fileError(file, 'cannot read: too large for a JavaScript string');
    }
  } finally {
    fs.closeSync(fd);
  }
}

// A file's real path (links followed), which names it whatever the path
// that led to it; the path itself when it cannot be resolved.
function realPath(file) {
  try {
    return fs.realpathSync(file);
  } catch {
    return file;
  }
}

module.exports = { DEFAULT_MAX_FILE_SIZE, display, fileError, isFile, realPath, readRules, readFile };
