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
//
// Each function that touches the disk is written once, as steps (io.js), and
// exported both as those steps and run synchronously.
const fs = require('node:fs');
const path = require('node:path');
const { io, sync } = require('./io');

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

function* isFileSteps(file) {
  try {
    return (yield io.stat(file)).isFile();
  } catch {
    return false;
  }
}

// The nearest folder at or above `from` that holds a package.json or .git,
// or null.
function* buildFolderSteps(from) {
  for (let dir = path.resolve(from); ; dir = path.dirname(dir)) {
    for (const marker of ROOT_MARKERS) {
      if (yield io.exists(path.join(dir, marker))) return dir;
    }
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
function* readRulesSteps({
  start = null, root, maxFileSize = DEFAULT_MAX_FILE_SIZE, hints = API_HINTS, sourcePrefixes = {},
} = {}) {
  const folder = root ?? (yield* defaultRootSteps(start));
  let real;
  try {
    real = yield io.realpath(folder);
  } catch {
    throw fileError(path.resolve(folder), 'the root folder does not exist');
  }
  if (!(yield io.stat(real)).isDirectory()) throw fileError(path.resolve(folder), 'the root is not a folder');
  const prefixes = Object.entries(sourcePrefixes)
    .map(([prefix, folder]) => ({ prefix, folder: path.resolve(folder) }))
    .sort((a, b) => b.prefix.length - a.prefix.length);
  return { root: real, maxFileSize, hints, sourcePrefixes: prefixes };
}

function* defaultRootSteps(start) {
  const from = start === null ? process.cwd() : path.dirname(path.resolve(start));
  const build = yield* buildFolderSteps(from);
  if (build !== null) return build;
  return isInside(from, process.cwd()) ? process.cwd() : from;
}

function isInside(file, folder) {
  const relative = path.relative(folder, file);
  return relative === '' || (!relative.startsWith(`..${path.sep}`) && relative !== '..' && !path.isAbsolute(relative));
}

// The devices found to hold no system file systems while reading under each
// `rules`, so that a build's file system is asked what it is once.
const buildDevices = new WeakMap();

// Whether the file `real`, on device `dev`, lies on a system file system.
function* isSystemFileSteps(real, dev, rules) {
  if (process.platform !== 'linux') return false;
  if (!buildDevices.has(rules)) buildDevices.set(rules, new Set());
  const known = buildDevices.get(rules);
  if (known.has(dev)) return false;
  let system;
  try {
    system = SYSTEM_FILE_SYSTEMS.has((yield io.statfs(real)).type);
  } catch {
    return false;
  }
  if (!system) known.add(dev);
  return system;
}

// The bytes of the open file `fd` to its end, refused past `limit` bytes;
// `size` is what its status says it holds (0 for files made up as read).
// A regular file read short at that size has ended: no read is made to see it.
function* readBoundedSteps(fd, file, size, regular, rules) {
  const parts = [];
  let total = 0;
  for (;;) {
    // Room for the rest and one byte more, which shows the end.
    const buffer = Buffer.allocUnsafe(Math.max(Math.min(rules.maxFileSize, size - total) + 1, READ_AT_LEAST));
    const read = yield io.read(fd, buffer, buffer.length);
    if (read === 0) break;
    total += read;
    if (total > rules.maxFileSize) throw tooLarge(file, rules);
    parts.push(read === buffer.length ? buffer : buffer.subarray(0, read));
    if (regular && read < buffer.length && total === size) break;
  }
  return Buffer.concat(parts, total);
}

function tooLarge(file, rules) {
  return fileError(file, `cannot read: larger than ${rules.maxFileSize} bytes (${rules.hints.maxFileSize} raises the limit)`);
}

// The text of the file at `file` (UTF-8), read under `rules`. `given`: the
// caller named the file itself, so it may lie anywhere and be of any type.
function* readFileSteps(file, rules, { given = false } = {}) {
  return (yield* readRealFileSteps(file, rules, { given })).text;
}

// readFile, with the file's real path: { text, real }.
function* readRealFileSteps(file, rules, { given = false } = {}) {
  let real;
  try {
    real = yield io.realpath(file);
  } catch (err) {
    throw fileError(file, `cannot read: ${REASONS[err.code] || err.code || err.message}`);
  }
  if (!given && !isInside(real, rules.root)) {
    const link = real === path.resolve(file) ? '' : `a link to ${real}, `;
    throw fileError(file, `cannot read: ${link}outside the root folder ${rules.root} (${rules.hints.root} allows another)`);
  }
  let fd;
  try {
    // Not blocking: a FIFO opens at once, and is then refused for what it is.
    fd = yield io.open(real, given ? 'r' : fs.constants.O_RDONLY | (fs.constants.O_NONBLOCK ?? 0));
  } catch (err) {
    throw fileError(file, `cannot read: ${REASONS[err.code] || err.code || err.message}`);
  }
  try {
    const stat = yield io.fstat(fd);
    if (stat.isDirectory()) throw fileError(file, 'cannot read: is a directory');
    if (!given && !stat.isFile()) throw fileError(file, 'cannot read: not a regular file');
    // Opened, as a FIFO or a device is before it is refused; never read.
    if (!given && (yield* isSystemFileSteps(real, stat.dev, rules))) {
      throw fileError(file, 'cannot read: a file of the system, not of a build');
    }
    if (stat.size > rules.maxFileSize) throw tooLarge(file, rules);
    const bytes = yield* readBoundedSteps(fd, file, stat.size, stat.isFile(), rules);
    try {
      return { text: bytes.toString('utf8'), real };
    } catch {
      throw fileError(file, 'cannot read: too large for a JavaScript string');
    }
  } finally {
    yield io.close(fd);
  }
}

// A file's real path (links followed), which names it whatever the path
// that led to it; the path itself when it cannot be resolved.
function* realPathSteps(file) {
  try {
    return yield io.realpath(file);
  } catch {
    return file;
  }
}

module.exports = {
  DEFAULT_MAX_FILE_SIZE, display, fileError,
  isFile: sync(isFileSteps), realPath: sync(realPathSteps), readRules: sync(readRulesSteps), readFile: sync(readFileSteps),
  isFileSteps, realPathSteps, readRulesSteps, readFileSteps, readRealFileSteps,
};
