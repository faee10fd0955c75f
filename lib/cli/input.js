'use strict';
// Reading the files the command line is given; '-' is standard input, read once.
const fs = require('node:fs');
const { FileError } = require('./errors');

const STDIN = '-';
const STDIN_LABEL = '(standard input)';
let stdinText = null;

async function readStdin() {
  if (stdinText === null) {
    const chunks = [];
    for await (const chunk of process.stdin) chunks.push(chunk);
    stdinText = Buffer.concat(chunks).toString('utf8');
  }
  return stdinText;
}

const REASONS = { ENOENT: 'no such file', EISDIR: 'is a directory', EACCES: 'permission denied', ENOTDIR: 'no such file' };

function readText(file) {
  try {
    return fs.readFileSync(file, 'utf8');
  } catch (err) {
    throw new FileError(file, `cannot read: ${REASONS[err.code] || err.message}`);
  }
}

// The text of a file given on the command line, '-' meaning standard input.
async function readInput(file) {
  return file === STDIN ? readStdin() : readText(file);
}

function label(file) {
  return file === STDIN ? STDIN_LABEL : file;
}

function writeOutput(file, text) {
  if (file === null || file === undefined || file === STDIN) {
    process.stdout.write(`${text}\n`);
    return;
  }
  try {
    fs.writeFileSync(file, text);
  } catch (err) {
    throw new FileError(file, `cannot write: ${err.code || err.message}`);
  }
}

module.exports = { STDIN, STDIN_LABEL, readInput, readText, label, writeOutput };
