'use strict';
// toUrl: the JSON document in Base64 behind a data URL prefix.
const test = require('node:test');
const assert = require('node:assert');
const { SourceMap, emptyMap, twoSourcesMap, mapWithContent } = require('./support/maps');

const prefix = 'data:application/json;charset=utf-8;base64,';

// The Base64 text of a URL, and the bytes it decodes to.
function payloadOf(url) {
  assert.ok(url.startsWith(prefix), 'the URL starts with the prefix');
  const base64 = url.slice(url.indexOf(',') + 1);
  assert.match(base64, /^[A-Za-z0-9+/]*={0,2}$/, 'standard alphabet, padding only at the end');
  return { base64, bytes: Buffer.from(base64, 'base64') };
}

test('the URL decodes back to exactly the document of toString', () => {
  for (const text of [emptyMap, twoSourcesMap, mapWithContent('caf\u00e9 \u4e2d\n')]) {
    const map = SourceMap.mergeMaps([text]);
    const { bytes } = payloadOf(map.toUrl());
    assert.ok(bytes.equals(Buffer.from(map.toString(), 'utf8')), text);
  }
});

test('the empty map\'s 83-byte document gives a 155-character URL ending in one "="', () => {
  const map = SourceMap.mergeMaps([emptyMap]);
  assert.strictEqual(Buffer.byteLength(map.toString()), 83);
  const url = map.toUrl();
  assert.strictEqual(url.length, 43 + 112);
  assert.match(url, /[^=]=$/);
});

test('the padding follows the document length modulo 3', () => {
  const seen = new Set();
  for (const content of ['', 'x', 'xx']) {
    const map = SourceMap.mergeMaps([mapWithContent(content)]);
    const length = Buffer.byteLength(map.toString());
    const { base64 } = payloadOf(map.toUrl());
    const padding = base64.length - base64.replace(/=+$/, '').length;
    assert.strictEqual(padding, [0, 2, 1][length % 3], `document of ${length} bytes`);
    assert.strictEqual(base64.length, 4 * Math.ceil(length / 3));
    seen.add(length % 3);
  }
  assert.strictEqual(seen.size, 3);
});

test('non-ASCII contents are encoded from their UTF-8 bytes', () => {
  const map = SourceMap.mergeMaps([mapWithContent('\u00e9\u{1f600}')]);
  const { bytes } = payloadOf(map.toUrl());
  assert.ok(bytes.includes(Buffer.from('\u00e9\u{1f600}', 'utf8')));
});

test('a megabyte document gives a URL without line breaks', () => {
  const content = 'function f() { return "value"; }\n'.repeat(32 * 1024);  // ~1 MB, with line feeds
  const map = SourceMap.mergeMaps([mapWithContent(content)]);
  const document = map.toString();
  assert.ok(document.length > 1024 * 1024);
  const url = map.toUrl();
  assert.ok(!/[\r\n]/.test(url));
  const { bytes } = payloadOf(url);
  assert.ok(bytes.equals(Buffer.from(document, 'utf8')));
});
