'use strict';
// The Node.js lines the tests run on: the pinned lines of tools/node-lines
// (when installed), else the one running this script; the linux-arm64 lines
// of tools/node-lines-arm64, which run under qemu (scripts/test-arm64); and
// the win32-x64 lines of tools/node-lines-windows, under Wine.
const fs = require('node:fs');
const path = require('node:path');

const TOOLS = path.resolve(__dirname, '..', '..', 'tools');

// The installed lines of tools/<folder>, as { name: 'node24', node }.
function pinnedLines(folder, binary = 'node') {
  const lines = path.join(TOOLS, folder, 'node_modules');
  const pinned = [];
  for (const name of fs.existsSync(lines) ? fs.readdirSync(lines).sort() : []) {
    const node = path.join(lines, name, 'bin', binary);
    if (/^node\d+$/.test(name) && fs.existsSync(node)) pinned.push({ name, node });
  }
  return pinned;
}

function nodeLines() {
  const pinned = pinnedLines('node-lines');
  return pinned.length > 0 ? pinned : [{ name: `node${process.versions.node.split('.')[0]}`, node: process.execPath }];
}

// Empty when tools/node-lines-arm64 is not installed.
function arm64NodeLines() {
  return pinnedLines('node-lines-arm64');
}

// The win32-x64 lines of tools/node-lines-windows, which run under Wine
// (scripts/test-windows); empty when it is not installed.
function windowsNodeLines() {
  return pinnedLines('node-lines-windows', 'node.exe');
}

module.exports = { nodeLines, arm64NodeLines, windowsNodeLines };
