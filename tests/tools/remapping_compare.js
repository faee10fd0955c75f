'use strict';
// The drop-in (vornik-sourcemap/remapping) against @jridgewell/remapping: the
// same call made on each, with fresh copies of the maps and a loader that
// records what it is asked, and what each gives back in a comparable form.
// Shared by tests/js/remapping*.test.js and scripts/crosscheck-remapping.js.
const { decode } = require('@jridgewell/sourcemap-codec');

// Each call's maps are made anew from these, so that neither side sees what
// the other did to them.
//   'text':    the JSON text
//   'object':  the parsed object, mappings encoded
//   'decoded': the parsed object, mappings decoded into arrays
const FORMS = ['text', 'object', 'decoded'];

function inForm(text, form) {
  if (form === 'text') return text;
  const map = JSON.parse(text);
  if (form === 'decoded' && typeof map.mappings === 'string') map.mappings = decode(map.mappings);
  return map;
}

// What a call gives: the result's own keys, its JSON and its `mappings`
// (decoded ones are not in the JSON's form), every loader call with its
// context, or the class of the error thrown.
function outcome(remapping, { maps, loads = {}, form = 'object', options, single = false, onLoad = null }) {
  const calls = [];
  const loader = (file, ctx) => {
    calls.push([file, { ...ctx }, Object.keys(ctx)]);
    if (onLoad) {
      const given = onLoad(file, ctx, calls.length);
      if (given !== undefined) return given;
    }
    return Object.hasOwn(loads, file) ? inForm(loads[file], form) : null;
  };
  const input = maps.map((text) => inForm(text, form));
  try {
    const result = remapping(single ? input[0] : input, loader, options);
    return { keys: Object.keys(result), json: result.toString(), mappings: result.mappings, calls };
  } catch (error) {
    return { error: error?.constructor?.name ?? typeof error, calls };
  }
}

// The two outcomes of one call, and the first place where they part (none
// when they are the same).
function compare(ours, theirs, call) {
  const a = outcome(theirs, call);
  const b = outcome(ours, call);
  const left = JSON.stringify(a);
  const right = JSON.stringify(b);
  if (left === right) return { theirs: a, ours: b, difference: null };
  let at = 0;
  while (left[at] === right[at]) at++;
  const around = (text) => text.slice(Math.max(0, at - 120), at + 120);
  return { theirs: a, ours: b, difference: `remapping: …${around(left)}…\nours:      …${around(right)}…` };
}

// A small pseudo-random generator: the same seed, the same numbers.
function generator(seed) {
  let state = (seed * 2654435761) >>> 0 || 1;
  return (below) => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state % below;
  };
}

const PATHS = ['a.js', 'b.js', './c.js', '../d.js', 'dir/e.js', '/abs/f.js', 'http://h.com/x/g.js',
  'webpack://app/./src/h.js', 'file:///tmp/i.js', '', 'a.js', 'sub/../j.js', '?q', '#h', '//host/k.js'];
const ROOTS = ['', 'root', 'root/', '/r/', 'http://cdn.com/base', 'webpack:///'];
const NAMES = ['n1', 'n2', '', 'n3', 'n1'];

// A map with `sourceCount` sources of `lines` lines, mappings in arrays: out
// of order, repeated, sourceless and named segments, duplicate and empty
// sources, null contents, ignore lists, a sourceRoot now and then.
function randomMap(random, sourceCount, lines, columns) {
  const pick = (list) => list[random(list.length)];
  const sources = Array.from({ length: sourceCount }, () => (random(8) === 0 ? null : pick(PATHS)));
  const names = Array.from({ length: random(4) }, () => pick(NAMES));
  const mappings = [];
  const lineCount = random(lines) + (random(5) ? 1 : 0);
  for (let l = 0; l < lineCount; l++) {
    const line = [];
    for (let s = random(6); s > 0; s--) {
      const column = random(columns);
      const kind = random(10);
      if (kind === 0 || sourceCount === 0) line.push([column]);
      else {
        const segment = [column, random(sourceCount), random(lines), random(columns)];
        if (kind < 4 && names.length) segment.push(random(names.length));
        line.push(segment);
      }
    }
    if (random(3)) line.sort((x, y) => x[0] - y[0]);
    mappings.push(line);
  }
  const map = { version: 3, sources, names, mappings };
  if (random(3) === 0) map.sourceRoot = pick(ROOTS);
  if (random(2)) map.sourcesContent = sources.map(() => (random(3) ? `content ${random(3)}` : null)).slice(0, random(sourceCount + 1));
  if (random(4) === 0) map[random(2) ? 'ignoreList' : 'x_google_ignoreList'] = Array.from({ length: random(3) }, () => random(sourceCount + 1));
  if (random(3) === 0) map.file = pick(['out.js', null, '']);
  return map;
}

// Call `seed` of a run of random calls: a chain of up to five maps (now and
// then one before the last with two sources, which remapping refuses) whose
// last map's sources, and those of the maps given for them, are offered to a
// loader that gives one of six maps, moves a source, gives or clears a
// content, sets ignore, and in any of the three forms.
function randomCall(seed) {
  const random = generator(seed);
  const lines = 1 + random(12);
  const columns = 1 + random(40);
  const length = 1 + random(5);
  const chain = Array.from({ length }, (_, i) => {
    const sources = i < length - 1 ? (random(20) === 0 ? 2 : random(2)) : 1 + random(4);
    return JSON.stringify(randomMap(random, sources, lines, columns));
  });
  const maps = Array.from({ length: 6 }, () => JSON.stringify(randomMap(random, 1 + random(3), lines, columns)));
  const form = FORMS[random(3)];
  const options = [undefined, true, { decodedMappings: true }, { excludeContent: true, decodedMappings: false }][random(4)];
  const loaderSeed = random(1 << 30);
  const single = length === 1 && random(2) === 0;
  // The loader's choices come from a generator of its own, started afresh for each side.
  let answers = null;
  const onLoad = (file, ctx, count) => {
    if (count === 1) answers = generator(loaderSeed);
    if (ctx.depth > 4) return null;
    const kind = answers(10);
    if (kind === 0) ctx.source = ['renamed.js', 'deep/dir/x.js', '', 'http://y.com/z.js'][answers(4)];
    if (kind === 1) ctx.content = answers(2) ? 'loaded content' : null;
    if (kind === 2) ctx.ignore = answers(2) === 0;
    if (answers(3) === 0) {
      const map = inForm(maps[answers(maps.length)], form === 'text' ? 'object' : form);
      return answers(3) === 0 ? JSON.stringify(map) : map;
    }
    return answers(5) === 0 ? '' : null;
  };
  return { maps: chain, form, options, single, onLoad };
}

module.exports = { FORMS, inForm, outcome, compare, randomCall };
