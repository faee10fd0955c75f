'use strict';
// Reading the files the command line is given; '-' is standard input, read once.
const fs = require('node:fs');
const { readFile } = require('../disk/read');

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

// The text of a file given on the command line, '-' meaning standard input;
// `rules` as read.js makes them. The user named the file, so it may be of
// any type (a pipe of process substitution) and lie anywhere.
async function readInput(file, rules) {
  return file === STDIN ? readStdin() : readFile(file, rules, { given: true });
}

function label(file) {
  return file === STDIN ? STDIN_LABEL : file;
}

// Writes `text` (a string, or the bytes of a document as toBuffer gives them)
// to the file, or with a newline to standard output.
function writeOutput(file, text) {
  if (file === null || file === undefined || file === STDIN) {
    if (typeof text === 'string') {
      process.stdout.write(`${text}\n`);
    } else {
      process.stdout.write(text);
      process.stdout.write('\n');
    }
    return;
  }
  try {
    fs.writeFileSync(file, text);
  } catch (err) {
    throw new Error(`${file}: cannot write: ${err.code || err.message}`, { cause: err });
  }
}

module.exports = { STDIN, STDIN_LABEL, readInput, label, writeOutput };
