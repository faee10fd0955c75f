'use strict';
// Input maps and helpers shared by the tests.
const assert = require('node:assert');
const { SourceMap } = require('../../..');

// A map without lines, sources or names.
const emptyMap = JSON.stringify({ mappings: '' });

// Sources a.js and b.js, content only for a.js, the name foo.
const twoSourcesMap = JSON.stringify({
  mappings: 'AAAA,KAAKA;EACL',
  sources: ['a.js', 'b.js'],
  sourcesContent: ['x'],
  names: ['foo'],
});

// A map of one source whose content is `content`.
function mapWithContent(content, source = 'src/a.js') {
  return JSON.stringify({ mappings: 'AAAA', sources: [source], sourcesContent: [content], names: [] });
}

// A two-step chain: the generated file maps to mid.js, which maps to the
// original sources.
const chain = [
  JSON.stringify({ mappings: 'AAAA,EAAE;AACA', sources: ['mid.js'], names: [] }),
  JSON.stringify({
    mappings: 'AAAAA,CAAEC;ACCA', sources: ['one.js', 'two.js'], sourcesContent: ['1', '2'], names: ['p', 'q'],
  }),
];

// Checks that `fn` throws an Error with exactly this `code` and `message`;
// `label` names the case in a failure.
function assertCallError(fn, code, message, label = '') {
  assert.throws(fn, (error) => {
    assert.ok(error instanceof Error, `${label}: an Error is thrown`);
    assert.strictEqual(error.message, message, label);
    assert.strictEqual(error.code, code, label);
    return true;
  });
}

// An object of the class that createInstance never wrapped: the subclass
// constructor keeps `this` and then throws, so the factory stops before it
// tags and wraps the object.
function unwrappedInstance() {
  let kept = null;
  class Keeping extends SourceMap {
    constructor() {
      super();
      kept = this;
      throw new Error('constructor refused');
    }
  }
  assert.throws(() => Keeping.mergeMaps([emptyMap]), /constructor refused/);
  return kept;
}

module.exports = { SourceMap, emptyMap, twoSourcesMap, mapWithContent, chain, assertCallError, unwrappedInstance };
