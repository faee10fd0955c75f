'use strict';
// `npm run demo`: merges the example chain in examples/ (tsc, Babel, terser)
// and shows where a few places of the minified output came from in the
// original TypeScript.
const fs = require('node:fs');
const path = require('node:path');
const { TraceMap, decodedMappings, originalPositionFor, sourceContentFor } = require('@jridgewell/trace-mapping');
const { SourceMap } = require('..');

const EXAMPLES = path.join(__dirname, '..', 'examples');
// Last step first, as mergeMaps takes them.
const CHAIN = ['cart.3.js.map', 'cart.2.js.map', 'cart.1.js.map'];
const OUTPUT = 'cart.3.js';
// Places in the minified output to look up.
const PLACES = ['class Cart', 'this.items.get', 'throw new Error', 'Math.round', 'padStart', 'r.join'];

function main() {
  const texts = CHAIN.map((f) => fs.readFileSync(path.join(EXAMPLES, f), 'utf8'));
  const started = process.hrtime.bigint();
  const merged = SourceMap.mergeMaps(texts).toString();
  const micros = Number(process.hrtime.bigint() - started) / 1000;
  const map = new TraceMap(merged);
  const json = JSON.parse(merged);

  const lines = decodedMappings(map);
  const segments = lines.reduce((n, l) => n + l.length, 0);
  const mapped = lines.reduce((n, l) => n + l.filter((s) => s.length > 1).length, 0);
  const inputBytes = texts.reduce((n, t) => n + Buffer.byteLength(t), 0);
  console.log(`inputs    ${CHAIN.length} maps, ${inputBytes} bytes, last step first: ${CHAIN.join(', ')}`);
  console.log(`merged    ${merged.length} bytes in ${micros.toFixed(0)} µs; ${segments} segments, ${mapped} with an original position`);
  console.log(`sources   ${json.sources.map((s, i) => (json.sourcesContent[i] ? `${s} (with content)` : s)).join(', ')}`);
  console.log('');

  const code = fs.readFileSync(path.join(EXAMPLES, OUTPUT), 'utf8').split('\n');
  const rows = [];
  for (const place of PLACES) {
    const at = findInLines(code, place);
    if (!at) continue;
    const p = originalPositionFor(map, { line: at.line + 1, column: at.column });
    const original = p.source === null
      ? '(no original position)'
      : `${p.source}:${p.line}:${p.column + 1}  ${originalLine(map, p).trim()}`;
    rows.push([`${OUTPUT}:${at.line + 1}:${at.column + 1}  ${excerpt(code[at.line], at.column)}`, original]);
  }
  const width = Math.max(...rows.map((r) => r[0].length));
  console.log(`${'minified output'.padEnd(width)}    original source`);
  for (const [left, right] of rows) console.log(`${left.padEnd(width)} -> ${right}`);
}

function findInLines(lines, text) {
  for (let i = 0; i < lines.length; i++) {
    const column = lines[i].indexOf(text);
    if (column !== -1) return { line: i, column };
  }
  return null;
}

function excerpt(line, column) {
  return line.slice(column, column + 28);
}

function originalLine(map, p) {
  const content = sourceContentFor(map, p.source);
  return content === null ? '' : content.split('\n')[p.line - 1] || '';
}

main();
