'use strict';
// Reading the files of a build, and a path as the user is shown it. Errors
// are plain Errors whose message starts with the file as the user is shown
// it, with the path as `file`.
const fs = require('node:fs');
const path = require('node:path');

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

// The text of the file at `file` (UTF-8).
function readFile(file) {
  try {
    return fs.readFileSync(file, 'utf8');
  } catch (err) {
    throw fileError(file, `cannot read: ${REASONS[err.code] || err.code || err.message}`);
  }
}

module.exports = { display, fileError, isFile, readFile };
