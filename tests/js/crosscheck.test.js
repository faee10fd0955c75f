'use strict';
// The merged map against @jridgewell/remapping: every difference falls in a
// documented class, and our result follows our own rules at every position.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { SourceMap } = require('../..');
const { crossCheck } = require('../tools/crosscheck');
const { encodeMappings } = require('../../lib/vlq');

const EXAMPLES = path.join(__dirname, '..', '..', 'examples');

// The first transformation: src/a.js to a.1.js.
const first = JSON.stringify({
  version: 3,
  sources: ['src/a.js'],
  names: ['alpha'],
  mappings: encodeMappings([
    [[4, 0, 0, 0], [8, 0, 0, 10, 0]],       // line 0: columns 4 and 8, the second named alpha
    [],                                      // line 1: no segments
    [[0], [6, 0, 2, 3]],                     // line 2: column 0 has no original position
    [[2, 0, 3, 0], [2, 0, 3, 5], [2, 0, 3, 9]], // line 3: three segments at column 2
  ]),
});

// The last transformation: a.1.js to a.2.js.
const last = JSON.stringify({
  version: 3,
  sources: ['a.1.js'],
  names: ['beta'],
  mappings: encodeMappings([
    [
      [0, 0, 0, 2],        // before line 0's first segment          -> before-first-segment
      [3, 0, 0, 8, 0],     // exactly on the named segment           -> agree (alpha)
      [5, 0, 0, 5, 0],     // on the unnamed segment; beta only here  -> name-from-later-map
      [9, 0, 0, 12],       // beyond line 0's last segment: the last  -> agree (alpha)
      [12, 0, 1, 0],       // into an empty line                      -> kept-unmapped
      [14, 0, 7, 0],       // into a line the map does not have       -> kept-unmapped
    ],
    [
      [0, 0, 2, 1],        // onto the segment without original       -> agree (unmapped)
      [2, 0, 2, 6],        // onto column 6                           -> agree
    ],
    [
      [0, 0, 3, 2],        // onto three segments of one column       -> equal-columns
    ],
  ]),
});

test('each documented difference is recognised on a chain made to show it', () => {
  const report = crossCheck(SourceMap, [last, first]);
  assert.deepStrictEqual(report.unexplained, []);
  assert.deepStrictEqual(report.classes, {
    'before-first-segment': 1,
    'name-from-later-map': 1,
    'kept-unmapped': 2,
    'equal-columns': 1,
  });
  assert.strictEqual(report.agree, 4);
});

test('the example chain (tsc, Babel, terser) has no unexplained difference', () => {
  const texts = ['cart.3.js.map', 'cart.2.js.map', 'cart.1.js.map']
    .map((f) => fs.readFileSync(path.join(EXAMPLES, f), 'utf8'));
  const report = crossCheck(SourceMap, texts);
  assert.deepStrictEqual(report.unexplained, []);
  assert.ok(report.positions > 100, `only ${report.positions} positions`);
  assert.ok(report.agree > report.positions / 2, `${report.agree} of ${report.positions} agree`);
});

test('a chain of one map is the map itself, and remapping agrees everywhere', () => {
  const report = crossCheck(SourceMap, [first]);
  assert.deepStrictEqual(report.unexplained, []);
  assert.strictEqual(report.agree, report.positions);
});
