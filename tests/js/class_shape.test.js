'use strict';
// The exports, the SourceMap class and its members as JavaScript sees them.
const test = require('node:test');
const assert = require('node:assert');
const addon = require('../..');
const { SourceMap, emptyMap } = require('./support/maps');
const { underWasm } = require('./support/build');

// mergeMapsAsync is the package's (lib/merge_async.js), defined as the add-on's are.
const staticMembers = ['mergeMaps', 'newFromExternalSourcemap', 'mergeMapsAsync'];
const prototypeMembers = ['toComment', 'toExternalSourcemap', 'toMap', 'toString', 'toUrl', 'toBuffer'];
const constructorRefusal = 'Class contains no `constructor`, can not new it!';

test('the package exports exactly the add-on\'s exports: one string key, SourceMap, and the source path rule and the async merge\'s steps under symbols', () => {
  // The WebAssembly build is an instance that only the package holds.
  if (!underWasm) assert.strictEqual(addon, require('../../build/Release/vornik_sourcemap.node'));
  const rule = Symbol.for('vornik-sourcemap.storedSourcePath');
  const steps = Symbol.for('vornik-sourcemap.mergeSteps');
  assert.deepStrictEqual(Reflect.ownKeys(addon), ['SourceMap', rule, steps]);
  assert.deepStrictEqual(Object.keys(addon), ['SourceMap']);
  const descriptor = Object.getOwnPropertyDescriptor(addon, rule);
  assert.deepStrictEqual({ ...descriptor, value: typeof descriptor.value },
    { value: 'function', writable: false, enumerable: false, configurable: false });
  assert.strictEqual(descriptor.value.name, 'storedSourcePath');
  const stepsDescriptor = Object.getOwnPropertyDescriptor(addon, steps);
  assert.deepStrictEqual({ ...stepsDescriptor, value: typeof stepsDescriptor.value },
    { value: 'object', writable: false, enumerable: false, configurable: false });
  assert.strictEqual(typeof addon.SourceMap, 'function');
  assert.strictEqual(SourceMap.name, 'SourceMap');
  assert.strictEqual(SourceMap.name.length, 9);
});

test('the package name gives the same class through require and import, and an ES module has it as a named export', async () => {
  const required = require('vornik-sourcemap');
  const imported = await import('vornik-sourcemap');
  assert.strictEqual(required, addon);
  assert.strictEqual(imported.SourceMap, SourceMap);
  assert.strictEqual(imported.default, addon);
});

test('the class has the three static members and the prototype the six instance members', () => {
  for (const name of staticMembers) assert.strictEqual(typeof SourceMap[name], 'function', name);
  for (const name of prototypeMembers) {
    assert.strictEqual(typeof SourceMap.prototype[name], 'function', name);
    assert.ok(Object.hasOwn(SourceMap.prototype, name), name);
  }
  assert.deepStrictEqual(Object.keys(SourceMap), []);
  assert.deepStrictEqual(Object.keys(SourceMap.prototype), []);
});

test('every member is read-only, non-enumerable and non-configurable', () => {
  const members = [
    ...staticMembers.map((name) => [SourceMap, name]),
    ...prototypeMembers.map((name) => [SourceMap.prototype, name]),
  ];
  for (const [holder, name] of members) {
    const descriptor = Object.getOwnPropertyDescriptor(holder, name);
    assert.deepStrictEqual(
      { writable: descriptor.writable, enumerable: descriptor.enumerable, configurable: descriptor.configurable },
      { writable: false, enumerable: false, configurable: false }, name);
  }
});

test('assigning to or deleting a member fails and leaves it unchanged', () => {
  const cases = [[SourceMap, 'mergeMaps'], [SourceMap.prototype, 'toUrl']];
  for (const [holder, name] of cases) {
    const before = holder[name];
    assert.strictEqual(Reflect.set(holder, name, () => 'replaced'), false, name);
    assert.throws(() => { holder[name] = null; }, TypeError, name);  // strict mode
    assert.strictEqual(Reflect.deleteProperty(holder, name), false, name);
    assert.throws(() => { delete holder[name]; }, TypeError, name);
    assert.strictEqual(holder[name], before, name);
  }
});

test('the class cannot be constructed, nor a subclass of it', () => {
  class Subclass extends SourceMap {}
  const constructions = [
    ['new SourceMap()', () => new SourceMap()],
    ['new Subclass()', () => new Subclass()],
    ['Reflect.construct', () => Reflect.construct(SourceMap, [])],
    ['new SourceMap with an argument', () => new SourceMap(emptyMap)],
  ];
  for (const [label, construct] of constructions) {
    assert.throws(construct, (error) => {
      assert.ok(error instanceof Error, label);
      assert.strictEqual(error.message, constructorRefusal, label);
      assert.strictEqual(error.message.length, 48, label);
      assert.strictEqual('code' in error, false, label);
      return true;
    });
  }
});
