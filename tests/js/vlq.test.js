'use strict';
// The Base64 VLQ codec of the command line, the view page and the tools,
// against trace-mapping's decoding and the add-on's encoding.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { TraceMap, decodedMappings } = require('@jridgewell/trace-mapping');
const { SourceMap } = require('../..');
const { encodeVlq, decodeVlq, decodeMappings, encodeMappings } = require('../../lib/vlq');
const { randomChain } = require('../tools/random_chain');

const EXAMPLES = path.join(__dirname, '..', '..', 'examples');
const exampleMaps = fs.readdirSync(EXAMPLES).filter((f) => f.endsWith('.map'))
  .map((f) => fs.readFileSync(path.join(EXAMPLES, f), 'utf8'));

// trace-mapping sorts each line by generated column; the codec keeps the text's order.
const byColumn = (lines) => lines.map((line) => line.slice().sort((a, b) => a[0] - b[0]));

test('decodeMappings reads what trace-mapping reads, on real and on random maps', () => {
  const texts = [...exampleMaps, ...Array.from({ length: 20 }, (_, seed) => randomChain(seed, { length: 2 })).flat()];
  for (const text of texts) {
    const map = JSON.parse(text);
    assert.deepStrictEqual(byColumn(decodeMappings(map.mappings)), decodedMappings(new TraceMap(map)));
  }
});

test('encodeMappings writes the mappings text that the add-on writes for the same segments', () => {
  for (const text of exampleMaps) {
    const document = JSON.parse(SourceMap.mergeMaps([text]).toString());
    assert.strictEqual(encodeMappings(decodeMappings(document.mappings)), document.mappings);
  }
});

test('numbers round-trip up to 2^52 - 1 either way, with empty lines and lines of one field', () => {
  for (const value of [0, 1, -1, 15, 16, -16, 31, 32, 1023, 1024, 2 ** 31, -(2 ** 31), 2 ** 52 - 1, -(2 ** 52 - 1)]) {
    const cursor = { text: encodeVlq(value), pos: 0 };
    assert.strictEqual(decodeVlq(cursor), value);
    assert.strictEqual(cursor.pos, cursor.text.length, `${value} reads to its end`);
  }
  const lines = [[], [[0], [4, 0, 2, 3]], [], [[1, 0, 0, 0, 0], [7]], []];
  assert.deepStrictEqual(decodeMappings(encodeMappings(lines)), lines);
});

test('a character that is no Base64 digit, and a number cut short, are reported with their place', () => {
  assert.throws(() => decodeMappings('AAAA,AA!A'), { message: 'mappings: bad character at 7' });
  assert.throws(() => decodeMappings('AAAg'), { message: 'mappings: bad character at 4' });
});
