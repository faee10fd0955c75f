'use strict';
// The Node.js lines the tests run on: the pinned lines of tools/node-lines
// (when installed), else the one running this script.
const fs = require('node:fs');
const path = require('node:path');

const LINES = path.resolve(__dirname, '..', '..', 'tools', 'node-lines', 'node_modules');

function nodeLines() {
  const pinned = [];
  for (const name of fs.existsSync(LINES) ? fs.readdirSync(LINES).sort() : []) {
    const node = path.join(LINES, name, 'bin', 'node');
    if (/^node\d+$/.test(name) && fs.existsSync(node)) pinned.push({ name, node });
  }
  return pinned.length > 0 ? pinned : [{ name: `node${process.versions.node.split('.')[0]}`, node: process.execPath }];
}

module.exports = { nodeLines };
