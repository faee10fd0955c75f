'use strict';
// What the chain walker, the loading of a target and the view page share:
// a path as the user is shown it, whether a path is a file, and a file's text
// read as a map.
const fs = require('node:fs');
const path = require('node:path');
const { FileError } = require('./errors');

// A path as the user is shown it: relative to the working folder when inside it.
function display(file) {
  const relative = path.relative(process.cwd(), file);
  return relative && !relative.startsWith('..') && !path.isAbsolute(relative) ? relative : file;
}

function isFile(file) {
  try {
    return fs.statSync(file).isFile();
  } catch {
    return false;
  }
}

function parseMap(label, text) {
  let map;
  try {
    map = JSON.parse(text);
  } catch (err) {
    throw new FileError(label, `not a valid source map: ${err.message}`);
  }
  if (map === null || typeof map !== 'object' || Array.isArray(map)) {
    throw new FileError(label, 'not a valid source map: not a JSON object');
  }
  return map;
}

function isMapDocument(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value)
    && ('mappings' in value || 'sections' in value);
}

module.exports = { display, isFile, parseMap, isMapDocument };
