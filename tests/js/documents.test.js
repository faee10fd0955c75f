'use strict';
// toString and toBuffer: the JSON document of a map, byte for byte.
const test = require('node:test');
const assert = require('node:assert');
const { SourceMap, emptyMap, twoSourcesMap, mapWithContent } = require('./support/maps');

function documentOf(texts) {
  return SourceMap.mergeMaps(texts).toString();
}

test('documents of the reference maps, byte for byte', () => {
  const cases = [
    ['a map without lines, sources or names', [emptyMap],
      '{"version":3,"mappings":"","names":[],"sources":[],"sourcesContent":[],"file":null}'],
    ['contents shorter than sources keep their own length', [twoSourcesMap],
      '{"version":3,"mappings":"AAAA,KAAKA;EACL","names":["foo"],"sources":["a.js","b.js"],'
      + '"sourcesContent":["x"],"file":null}'],
    ['line feed, tab, quote and 0x01 are escaped; é and the slash are not',
      [mapWithContent('l1\nl2\t"q"\u0001 caf\u00e9')],
      '{"version":3,"mappings":"AAAA","names":[],"sources":["src/a.js"],'
      + '"sourcesContent":["l1\\nl2\\t\\"q\\"\\u0001 caf\u00e9"],"file":null}'],
    ['backslash, NUL, ESC, \\b, \\f, \\r and 0x7f', [mapWithContent('a\\b\u0000\u001b\b\f\r\u007f')],
      '{"version":3,"mappings":"AAAA","names":[],"sources":["src/a.js"],'
      + '"sourcesContent":["a\\\\b\\u0000\\u001b\\b\\f\\r\u007f"],"file":null}'],
  ];
  for (const [label, texts, expected] of cases) {
    assert.strictEqual(documentOf(texts), expected, label);
    assert.ok(SourceMap.mergeMaps(texts).toBuffer().equals(Buffer.from(expected)), label);
  }
});

test('toBuffer gives the UTF-8 bytes of the document in a Buffer of its own, a new one each call', () => {
  const map = SourceMap.mergeMaps([mapWithContent('caf\u00e9 \u4e2d \u{1f600}')]);
  const first = map.toBuffer();
  const second = map.toBuffer();
  assert.ok(Buffer.isBuffer(first));
  assert.strictEqual(first.toString('utf8'), map.toString());
  assert.notStrictEqual(first.buffer, second.buffer);
  // Not a slice of a shared pool: the whole ArrayBuffer is the document.
  assert.deepStrictEqual([first.byteOffset, first.buffer.byteLength], [0, first.length]);
  first.fill(0);
  assert.ok(second.equals(Buffer.from(map.toString())));
});

test('a document keeps non-ASCII characters in the clear as UTF-8', () => {
  const content = 'const s = "\u00e9\u4e2d\u{1f600}";';
  const document = documentOf([mapWithContent(content)]);
  assert.ok(document.includes(content.replace(/"/g, '\\"')));
  assert.ok(Buffer.from(document, 'utf8').includes(Buffer.from('\u{1f600}', 'utf8')));
});

test('every key appears once, in order, with version 3 and file null, and no sourceRoot', () => {
  const input = JSON.stringify({
    version: 3, file: 'out.js', sourceRoot: '/root/', mappings: 'AAAA', sources: ['a.js'], names: [],
  });
  const document = JSON.parse(documentOf([input]));
  assert.deepStrictEqual(Object.keys(document), ['version', 'mappings', 'names', 'sources', 'sourcesContent', 'file']);
  assert.strictEqual(document.version, 3);
  assert.strictEqual(document.file, null);
});

test('strings are escaped as JSON.stringify escapes them, for every byte value and beyond', () => {
  let content = '';
  for (let code = 0; code < 0x100; code++) content += String.fromCharCode(code);
  content += '\u2028\u2029\uffff';
  const document = documentOf([mapWithContent(content)]);
  assert.ok(!/[\u0000-\u001f]/.test(document), 'no raw control character'); // eslint-disable-line no-control-regex
  assert.ok(document.includes(`"sourcesContent":[${JSON.stringify(content)}]`));
  assert.strictEqual(JSON.parse(document).sourcesContent[0], content);
});

test('toString twice gives the same text, and String(map) gives the document', () => {
  const map = SourceMap.mergeMaps([twoSourcesMap]);
  const first = map.toString();
  assert.strictEqual(map.toString(), first);
  assert.strictEqual(String(map), first);
  assert.strictEqual(`${map}`, first);
});

test('toComment and toMap return undefined and leave the document unchanged', () => {
  const map = SourceMap.mergeMaps([JSON.stringify({ mappings: 'U,V' })]);  // columns 10, then 0
  assert.strictEqual(map.toComment(), undefined);
  assert.strictEqual(map.toMap(), undefined);
  const before = map.toString();
  assert.strictEqual(map.toComment(), undefined);
  assert.strictEqual(map.toMap(), undefined);
  assert.strictEqual(map.toString(), before);
  assert.strictEqual(JSON.parse(before).mappings, 'A,U');
});
