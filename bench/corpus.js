'use strict';
// The corpus as benchmark cases: each large chain alone, and each group of
// small chains as one case of many independent merges.
const fs = require('node:fs');
const path = require('node:path');

const ROOT = path.resolve(__dirname, '..');
const CORPUS = path.join(ROOT, 'corpus');

// The cases whose name or group contains `filter` (all without one), without
// their texts: what the driver needs to plan the runs.
function listCases(filter) {
  const manifest = path.join(CORPUS, 'manifest.json');
  if (!fs.existsSync(manifest)) throw new Error('corpus/manifest.json not found; run `npm run corpus` first');
  const cases = new Map();
  for (const chain of JSON.parse(fs.readFileSync(manifest, 'utf8')).chains) {
    if (filter && !chain.name.includes(filter) && !chain.group.includes(filter)) continue;
    if (!cases.has(chain.group)) {
      cases.set(chain.group, { name: chain.group, steps: chain.steps, inputBytes: 0, chains: [] });
    }
    const c = cases.get(chain.group);
    c.chains.push(chain.maps);
    c.inputBytes += chain.maps.reduce((n, m) => n + fs.statSync(path.join(CORPUS, m)).size, 0);
  }
  if (cases.size === 0) throw new Error(`no chain of the corpus matches ${filter}`);
  return [...cases.values()];
}

// The texts of one case's chains, each chain last step first.
function loadTexts(name) {
  const c = listCases().find((x) => x.name === name);
  if (!c) throw new Error(`no case ${name} in the corpus`);
  return c.chains.map((maps) => maps.map((m) => fs.readFileSync(path.join(CORPUS, m), 'utf8')));
}

module.exports = { ROOT, listCases, loadTexts };
