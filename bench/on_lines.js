'use strict';
// Runs a benchmark script again on a pinned Node.js line (tools/node-lines),
// in a child with --expose-gc, and gives what it printed.
const { spawnSync } = require('node:child_process');
const { nodeLines } = require('../tests/tools/node_lines');

function runOnLine(script, line, args) {
  const pinned = new Map(nodeLines().map((l) => [l.name.replace(/^node/, ''), l.node]));
  const node = pinned.get(line);
  if (!node) throw new Error(`no pinned Node.js ${line} in tools/node-lines`);
  const r = spawnSync(node, ['--expose-gc', script, ...args], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'inherit'] });
  if (r.status !== 0) throw new Error(`Node.js ${line} failed`);
  return r.stdout;
}

module.exports = { runOnLine };
