'use strict';
// Runs the steps of one chain and writes every intermediate file with its map:
//   <dir>/<stem>.<k>.js and <dir>/<stem>.<k>.js.map for step k = 1..n.
// Each map's only source is the file that step k read, named relative to
// <dir>, so the maps compose from the final output back to the start.
// Maps are listed the way a merge takes them: the last step's map first.
const fs = require('node:fs');
const path = require('node:path');

// A chain that starts from one file already in dir, named `start`.
async function runFileChain({ dir, start, stem, steps, firstStep = 1 }) {
  let inFile = start;
  let code = fs.readFileSync(path.join(dir, start), 'utf8');
  const maps = [];
  for (let i = 0; i < steps.length; i++) {
    const outFile = `${stem}.${firstStep + i}.js`;
    const out = await steps[i].run(code, inFile, outFile);
    writeStep(dir, outFile, out);
    maps.push(`${outFile}.map`);
    inFile = outFile;
    code = out.code;
  }
  return { maps: maps.reverse(), output: inFile };
}

// A chain whose first step bundles the module graph reachable from `entry`
// (a file in dir); the later steps each transform the previous output.
async function runBundleChain({ dir, entry, stem, bundle, steps }) {
  const first = `${stem}.1.js`;
  writeStep(dir, first, bundle.run(path.join(dir, entry), path.join(dir, first), dir));
  const rest = await runFileChain({ dir, start: first, stem, steps, firstStep: 2 });
  return { maps: [...rest.maps, `${first}.map`], output: rest.output };
}

function writeStep(dir, file, { code, map }) {
  fs.writeFileSync(path.join(dir, file), code);
  fs.writeFileSync(path.join(dir, `${file}.map`), JSON.stringify(map));
}

module.exports = { runFileChain, runBundleChain };
