'use strict';
// lib/ runs one way: the command line uses lib/disk and the files API, and
// neither of these, nor the remapping drop-in, requires anything of the
// command line; no file of lib/ requires one that requires it back.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');

const LIB = path.join(__dirname, '..', '..', 'lib');

// Each .js file of lib/ (the view page's scripts and the WebAssembly glue
// aside) with the files of lib/ it requires.
function requires() {
  const graph = new Map();
  const walk = (dir) => {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
      const file = path.join(dir, entry.name);
      if (entry.isDirectory()) {
        if (entry.name !== 'view_page') walk(file);
      } else if (entry.name.endsWith('.js')) {
        const named = [...fs.readFileSync(file, 'utf8').matchAll(/require\('(\.[^']*)'\)/g)].map((m) => {
          const target = path.resolve(dir, m[1]);
          return fs.existsSync(`${target}.js`) ? `${target}.js` : target;
        });
        graph.set(file, named.filter((f) => f.startsWith(LIB + path.sep)));
      }
    }
  };
  walk(LIB);
  return graph;
}

const relative = (file) => path.relative(LIB, file).split(path.sep).join('/');

test('lib/disk, the files API and the drop-in require nothing of the command line', () => {
  for (const [file, named] of requires()) {
    const from = relative(file);
    if (!from.startsWith('disk/') && !from.startsWith('remapping') && from !== 'files.js' && from !== 'vlq.js') continue;
    assert.deepStrictEqual(named.map(relative).filter((to) => to.startsWith('cli/')), [], from);
  }
});

test('no file of lib/ leads back to itself through what it requires', () => {
  const graph = requires();
  const done = new Set();
  const visit = (file, path) => {
    assert.ok(!path.includes(file), `a circle: ${[...path, file].map(relative).join(' -> ')}`);
    if (done.has(file)) return;
    for (const next of graph.get(file) ?? []) visit(next, [...path, file]);
    done.add(file);
  };
  for (const file of graph.keys()) visit(file, []);
});
