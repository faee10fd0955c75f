'use strict';
// Real code to start chains from. Babel's packages ship a source map next to
// every compiled file, and each of those maps carries the original TypeScript
// module in sourcesContent: real TypeScript, as published on npm.
const fs = require('node:fs');
const path = require('node:path');

const ROOT = path.resolve(__dirname, '..', '..');
const NODE_MODULES = path.join(ROOT, 'node_modules');

function walk(dir, out) {
  for (const entry of fs.readdirSync(dir, { withFileTypes: true }).sort((a, b) => (a.name < b.name ? -1 : 1))) {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) walk(full, out);
    else if (entry.name.endsWith('.js.map')) out.push(full);
  }
  return out;
}

// Every TypeScript module that a Babel package ships inside its maps, in a
// fixed order: { name: '@babel/core/src/...ts', content }.
function babelTypeScriptModules() {
  const scope = path.join(NODE_MODULES, '@babel');
  const modules = [];
  for (const pkg of fs.readdirSync(scope).sort()) {
    const lib = path.join(scope, pkg, 'lib');
    if (!fs.existsSync(lib)) continue;
    for (const mapFile of walk(lib, [])) {
      const map = JSON.parse(fs.readFileSync(mapFile, 'utf8'));
      if (!map.sources || map.sources.length !== 1 || !Array.isArray(map.sourcesContent)) continue;
      const content = map.sourcesContent[0];
      if (typeof content !== 'string' || !map.sources[0].endsWith('.ts')) continue;
      const source = path.join(path.dirname(mapFile), map.sources[0]);
      modules.push({ name: path.relative(NODE_MODULES, source).split(path.sep).join('/'), content });
    }
  }
  return modules;
}

module.exports = { ROOT, NODE_MODULES, babelTypeScriptModules };
