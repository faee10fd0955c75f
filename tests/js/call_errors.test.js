'use strict';
// Every argument and receiver error of the members, with its code and message.
const test = require('node:test');
const assert = require('node:assert');
const {
  SourceMap, emptyMap, twoSourcesMap, assertCallError, unwrappedInstance,
} = require('./support/maps');
const { loadForeignAddon } = require('./support/foreign_addon');

const notAnArray = 'Given napi value is not an array';
// What readStringList says of element `index`, a value of the kind `what`.
const notAString = (index, what) => `Element ${index} of the array is ${what}, not a string: mergeMaps takes the JSON text of each map`;
const anObject = (index) => `Element ${index} of the array is an object, not a string: pass the map's JSON text, `
  + 'JSON.stringify(map), or merge parsed maps with vornik-sourcemap/remapping';
const emptyArray = 'Given array is empty: at least one source map is needed';
const internalError = '[Vornik-SourceMap] Internal SourceMap Error';

function sparseArrayOfLength(length) {
  const array = [];
  array.length = length;
  return array;
}

test('mergeMaps refuses every argument that is not a non-empty array of strings', () => {
  const cases = [
    ['no argument', [], 'InvalidArg', notAnArray],
    ['undefined', [undefined], 'InvalidArg', notAnArray],
    ['null', [null], 'InvalidArg', notAnArray],
    ['a number', [1], 'InvalidArg', notAnArray],
    ['a string', [emptyMap], 'InvalidArg', notAnArray],
    ['an object', [{ 0: emptyMap, length: 1 }], 'InvalidArg', notAnArray],
    ['a typed array', [new Uint8Array(2)], 'InvalidArg', notAnArray],
    ['a proxy of an array', [new Proxy([emptyMap], {})], 'InvalidArg', notAnArray],
    ['an empty array', [[]], 'InvalidArg', emptyArray],
    ['an array holding a number', [[1]], 'StringExpected', notAString(0, 'a number')],
    ['a string and then a number', [[emptyMap, 2]], 'StringExpected', notAString(1, 'a number')],
    ['an array holding an object', [[{}]], 'StringExpected', anObject(0)],
    ['a String object', [[new String(emptyMap)]], 'StringExpected', anObject(0)],  // eslint-disable-line no-new-wrappers
    ['an array with a hole', [[emptyMap, , emptyMap]], 'StringExpected', notAString(1, 'undefined')],  // eslint-disable-line no-sparse-arrays
    ['an array holding null', [[null]], 'StringExpected', notAString(0, 'null')],
    ['an array holding a boolean', [[emptyMap, true]], 'StringExpected', notAString(1, 'a boolean')],
    ['an array holding a function', [[() => emptyMap]], 'StringExpected', notAString(0, 'a function')],
    ['a sparse array of length 2^32 - 1', [sparseArrayOfLength(2 ** 32 - 1)], 'StringExpected', notAString(0, 'undefined')],
  ];
  for (const [label, args, code, message] of cases) {
    assertCallError(() => SourceMap.mergeMaps(...args), code, message, label);
  }
});

test('mergeMaps passes an exception thrown while reading the array on unchanged', () => {
  const boom = new Error('element getter threw');
  for (const index of [0, 1]) {
    const array = [emptyMap, emptyMap];
    Object.defineProperty(array, index, { get() { throw boom; } });
    assert.throws(() => SourceMap.mergeMaps(array), (error) => error === boom, `index ${index}`);
  }
});

test('mergeMaps reports a failed merge as a GenericFailure', () => {
  const cases = [
    ['an invalid mappings character in element 0', [JSON.stringify({ mappings: 'AA!A' }), emptyMap]],
    ['an invalid mappings character in the last element', [emptyMap, JSON.stringify({ mappings: '!' })]],
    ['a bad source index', [JSON.stringify({ mappings: 'ACAA', sources: ['a.js'] })]],
  ];
  for (const [label, texts] of cases) {
    assertCallError(() => SourceMap.mergeMaps(texts), 'GenericFailure', internalError, label);
  }
});

test('mergeMaps reads a string with a NUL character up to its last byte', () => {
  // Cut at the NUL the text would be valid; read whole, a NUL follows the value.
  assert.throws(() => SourceMap.mergeMaps([`${emptyMap}\u0000`]), { code: 'GenericFailure' });
  assert.ok(SourceMap.mergeMaps([emptyMap]) instanceof SourceMap);
});

test('mergeMaps ignores arguments after the array', () => {
  const map = SourceMap.mergeMaps([twoSourcesMap], 'extra', 42);
  assert.strictEqual(map.toString(), SourceMap.mergeMaps([twoSourcesMap]).toString());
});

test('newFromExternalSourcemap refuses every value that is not an external', () => {
  const map = SourceMap.mergeMaps([emptyMap]);
  const cases = [
    ['no argument', []], ['undefined', [undefined]], ['null', [null]], ['a string', ['external']],
    ['a number', [42]], ['an object', [{}]], ['an array', [[]]], ['a SourceMap object', [map]],
    ['a function', [() => {}]],
  ];
  for (const [label, args] of cases) {
    assertCallError(() => SourceMap.newFromExternalSourcemap(...args), 'InvalidArg',
      'Failed to get external value', label);
  }
});

// The receiver errors of the instance members, by mode.
const sharedFailure = 'Failed to unwrap shared reference of `SourceMap` type from napi value';
const exclusiveFailure = 'Failed to unwrap exclusive reference of `SourceMap` type from napi value';
const receiverCases = [
  ['toComment', sharedFailure],
  ['toExternalSourcemap', sharedFailure],
  ['toMap', exclusiveFailure],
  ['toString', exclusiveFailure],
  ['toUrl', exclusiveFailure],
  ['toBuffer', exclusiveFailure],
];

test('instance members refuse an object of the class that holds no map, in the wording of their mode', () => {
  const unwrapped = unwrappedInstance();
  assert.ok(unwrapped instanceof SourceMap);
  for (const [name, message] of receiverCases) {
    assertCallError(() => unwrapped[name](), 'InvalidArg', message, name);
  }
});

test('instance members called on an object of another class are refused by the host', () => {
  // The host checks the receiver's class before the member runs.
  for (const [name] of receiverCases) {
    for (const receiver of [{}, Object.create(SourceMap.prototype), undefined]) {
      assert.throws(() => SourceMap.prototype[name].call(receiver), TypeError, name);
    }
  }
});

const foreign = loadForeignAddon();

test('values made by another native module are refused without touching their data',
  { skip: foreign ? false : 'no C compiler to build the second module' }, () => {
    for (const external of [foreign.makeExternal(), foreign.makeNullExternal()]) {
      assertCallError(() => SourceMap.newFromExternalSourcemap(external), 'InvalidArg',
        'Given external value holds no source map of this module');
    }
    // An object of the class that the other module wrapped: napi_unwrap alone
    // would hand back the other module's pointer.
    const wrappedElsewhere = foreign.wrap(unwrappedInstance());
    for (const [name, message] of receiverCases) {
      assertCallError(() => wrappedElsewhere[name](), 'InvalidArg', message, name);
    }
  });
