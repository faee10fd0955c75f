'use strict';
// A map that is not JSON is refused with where it stops being JSON, found by
// a scanner of its own: JSON.parse's message quotes the text.
const test = require('node:test');
const assert = require('node:assert');
const { parseMap, jsonErrorPosition } = require('../../lib/disk/map_json');

// [text, where it stops being JSON: [line, column], or null for JSON].
const TEXTS = [
  ['{"a":}', [1, 6]],
  ['TOKEN', [1, 1]],
  ['', [1, 1]],
  ['\ufeff{}', [1, 1]],
  ['[1,]', [1, 4]],
  ['{"a":1,}', [1, 8]],
  ['{"a" 1}', [1, 6]],
  ['{,}', [1, 2]],
  ['[1 2]', [1, 4]],
  ['{"a":1}x', [1, 8]],
  ['[[[[', [1, 5]],
  ['"ab\ncd"', [1, 4]],
  ['"\\q"', [1, 2]],
  ['{"a":"\\u12G4"}', [1, 7]],
  ['-01', [1, 3]],
  ['1.', [1, 2]],
  ['{\n  "x": tru\n}', [2, 8]],
  ['{\r\n"a":\r\n  nul}', [3, 3]],
  ['{"version":3,"sources":["a"],"mappings":"AAAA"}', null],
  [' [ {} , [ ] , "s\\u00e9\\n" , -1.5e3 , true, false, null ] ', null],
];

test('the scanner finds where a text stops being JSON', () => {
  for (const [text, where] of TEXTS) {
    const at = jsonErrorPosition(text);
    assert.deepStrictEqual(at && [at.line, at.column], where, JSON.stringify(text));
  }
});

test('the scanner takes what JSON.parse takes, on texts of JSON\'s characters', () => {
  const alphabet = '{}[],:"\\ 01-.eEtrufalsn\n';
  let seed = 1;
  const next = () => {
    seed = (seed * 1103515245 + 12345) % 2 ** 31;
    return seed;
  };
  for (let n = 0; n < 50000; n++) {
    let text = '';
    for (let length = 1 + (next() % 10); length > 0; length--) text += alphabet[next() % alphabet.length];
    let parses = true;
    try {
      JSON.parse(text);
    } catch {
      parses = false;
    }
    assert.strictEqual(jsonErrorPosition(text) === null, parses, JSON.stringify(text));
  }
});

test('parseMap names the map and the place, and never quotes the text', () => {
  assert.throws(() => parseMap('app.js.map', '{"key": SECRET}'), { message: 'app.js.map: not a valid source map: not JSON at line 1 column 9' });
  assert.throws(() => parseMap('app.js.map', '[]'), { message: 'app.js.map: not a valid source map: not a JSON object' });
  assert.deepStrictEqual(parseMap('app.js.map', '{"version":3}'), { version: 3 });
});
