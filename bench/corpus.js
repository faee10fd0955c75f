'use strict';
// The corpus as benchmark cases: each large chain alone, and each group of
// small chains as one case of many independent merges. A tree's chain also
// has `loads`: the map file of each source that its merge loads.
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
      cases.set(chain.group, { name: chain.group, steps: chain.steps, inputBytes: 0, chains: [], tree: Boolean(chain.loads) });
    }
    const c = cases.get(chain.group);
    c.chains.push(chain.maps);
    const files = [...chain.maps, ...Object.values(chain.loads ?? {})];
    c.inputBytes += files.reduce((n, m) => n + fs.statSync(path.join(CORPUS, m)).size, 0);
  }
  if (cases.size === 0) throw new Error(`no chain of the corpus matches ${filter}`);
  return [...cases.values()];
}

function readCorpus(file) {
  return fs.readFileSync(path.join(CORPUS, file), 'utf8');
}

// The texts of one case's chains, each chain last step first.
function loadTexts(name) {
  const c = listCases().find((x) => x.name === name);
  if (!c) throw new Error(`no case ${name} in the corpus`);
  return c.chains.map((maps) => maps.map(readCorpus));
}

// For a tree's case, the map texts its merges load: per chain, a Map from
// each source to the text of its map; null for a case of chains.
function loadTrees(name) {
  const chains = JSON.parse(readCorpus('manifest.json')).chains.filter((chain) => chain.group === name);
  if (!chains.some((chain) => chain.loads)) return null;
  return chains.map((chain) => new Map(Object.entries(chain.loads ?? {}).map(([source, m]) => [source, readCorpus(m)])));
}

module.exports = { ROOT, listCases, loadTexts, loadTrees };
