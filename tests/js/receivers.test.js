'use strict';
// The receiver of the static factories is the constructor of the new object.
const test = require('node:test');
const assert = require('node:assert');
const { SourceMap, twoSourcesMap, assertCallError } = require('./support/maps');

test('a factory called on a subclass makes an object of that subclass', () => {
  class Subclass extends SourceMap {
    constructor() {
      super();
      this.madeBySubclass = true;
    }
  }
  const merged = Subclass.mergeMaps([twoSourcesMap]);
  const copied = Subclass.newFromExternalSourcemap(merged.toExternalSourcemap());
  for (const object of [merged, copied]) {
    assert.ok(object instanceof Subclass);
    assert.ok(object instanceof SourceMap);
    assert.strictEqual(object.madeBySubclass, true);
    assert.strictEqual(object.toString(), SourceMap.mergeMaps([twoSourcesMap]).toString());
  }
});

test('an exception of the subclass constructor reaches the caller unchanged', () => {
  const refusal = new RangeError('subclass refuses');
  class Refusing extends SourceMap {
    constructor() {
      super();
      throw refusal;
    }
  }
  const external = SourceMap.mergeMaps([twoSourcesMap]).toExternalSourcemap();
  assert.throws(() => Refusing.mergeMaps([twoSourcesMap]), (error) => error === refusal);
  assert.throws(() => Refusing.newFromExternalSourcemap(external), (error) => error === refusal);
});

test('a factory whose receiver is not a constructor fails to initialize the class', () => {
  const { mergeMaps, newFromExternalSourcemap } = SourceMap;
  const external = SourceMap.mergeMaps([twoSourcesMap]).toExternalSourcemap();
  const receivers = [['undefined', undefined], ['a plain object', {}], ['a number', 7]];
  for (const [label, receiver] of receivers) {
    assertCallError(() => mergeMaps.call(receiver, [twoSourcesMap]), 'InvalidArg',
      'Failed to initialize class `mergeMaps`', label);
    assertCallError(() => newFromExternalSourcemap.call(receiver, external), 'InvalidArg',
      'Failed to initialize class `newFromExternalSourcemap`', label);
  }
  // A function that cannot be constructed throws the host's own TypeError.
  assert.throws(() => mergeMaps.call(() => {}, [twoSourcesMap]), TypeError);
});

test('a subclass that returns an existing SourceMap object from its constructor is refused', () => {
  const existing = SourceMap.mergeMaps([twoSourcesMap]);
  class Returning extends SourceMap {
    constructor() {
      super();
      return existing;  // eslint-disable-line no-constructor-return
    }
  }
  assertCallError(() => Returning.mergeMaps([twoSourcesMap]), 'InvalidArg', 'Failed to initialize class `mergeMaps`');
  assert.strictEqual(existing.toString(), SourceMap.mergeMaps([twoSourcesMap]).toString());
});

test('during a factory only its own construction is let through, not one made by the subclass constructor', () => {
  const refusal = 'Class contains no `constructor`, can not new it!';
  const external = SourceMap.mergeMaps([twoSourcesMap]).toExternalSourcemap();
  const expected = SourceMap.mergeMaps([twoSourcesMap]).toString();
  const factories = [
    ['mergeMaps', (Class) => Class.mergeMaps([twoSourcesMap])],
    ['newFromExternalSourcemap', (Class) => Class.newFromExternalSourcemap(external)],
  ];
  // What the subclass constructor constructs before or after calling super().
  const inner = [
    ['new SourceMap() before super()', 'before', () => new SourceMap()],
    ['new SourceMap() after super()', 'after', () => new SourceMap()],
    ['a sibling subclass', 'before', () => new (class Sibling extends SourceMap {})()],
    ['Reflect.construct with another new.target', 'before', () => Reflect.construct(SourceMap, [], Object)],
  ];
  for (const [factoryName, factory] of factories) {
    for (const [label, when, construct] of inner) {
      const outcomes = [];
      const attempt = () => {
        try {
          outcomes.push(construct());
        } catch (error) {
          outcomes.push(error.message);
        }
      };
      class Constructing extends SourceMap {
        constructor() {
          if (when === 'before') attempt();
          super();
          if (when === 'after') attempt();
        }
      }
      const made = factory(Constructing);
      assert.deepStrictEqual(outcomes, [refusal], `${factoryName}, ${label}`);
      assert.ok(made instanceof Constructing);
      assert.strictEqual(made.toString(), expected, `${factoryName}, ${label}`);
    }
  }
});

test('a constructor that constructs its own class during a factory gets no second object through', () => {
  let bare;
  class Twice extends SourceMap {
    constructor() {
      super();
      bare = Reflect.construct(SourceMap, [], Twice);
    }
  }
  assert.throws(() => Twice.mergeMaps([twoSourcesMap]), { message: 'Class contains no `constructor`, can not new it!' });
  assert.strictEqual(bare, undefined);
  // A factory called from inside the constructor, before super(), makes its own object.
  let inner;
  class Nesting extends SourceMap {
    constructor() {
      inner = SourceMap.mergeMaps([twoSourcesMap]);
      super();
    }
  }
  const outer = Nesting.mergeMaps([twoSourcesMap]);
  assert.strictEqual(inner.toString(), outer.toString());
});
