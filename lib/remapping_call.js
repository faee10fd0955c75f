'use strict';
// The remapping drop-in over one build of the add-on: lib/remapping.js binds
// it to the package's own; the bench binds it to the WebAssembly build too.

// The result, with remapping's own fields in remapping's order; toString()
// gives its JSON, as remapping's does.
class SourceMap {
  constructor(fields) {
    this.version = 3;
    this.file = fields[0];
    this.mappings = fields[1];
    this.names = fields[2];
    this.ignoreList = fields[3];
    this.sourceRoot = undefined;
    this.sources = fields[4];
    if (fields.length > 5) this.sourcesContent = fields[5];
  }

  toString() {
    return JSON.stringify(this);
  }
}

// Decoded mappings as the numbers the add-on reads in one piece (Node-API
// would take a call for each array and each number): a Uint32Array of the
// line count, then for each line its segment count, then each segment's
// field count and fields. Where a line is no array, a segment no array of
// 1, 4 or 5 values or a value no integer from 0 to 2^32 - 1, it gives
// [line, fault] (0, 1 or 2) of the first such one instead, and the add-on
// throws, naming the map.
function flatten(lines) {
  let size = 1 + lines.length;
  for (let l = 0; l < lines.length; l++) {
    const line = lines[l];
    if (!Array.isArray(line)) return [l, 0];
    for (let s = 0; s < line.length; s++) {
      const segment = line[s];
      if (!Array.isArray(segment)) return [l, 1];
      size += 1 + segment.length;
    }
  }
  const flat = new Uint32Array(size);
  let at = 0;
  flat[at++] = lines.length;
  for (let l = 0; l < lines.length; l++) {
    const line = lines[l];
    flat[at++] = line.length;
    for (let s = 0; s < line.length; s++) {
      const segment = line[s];
      const n = segment.length;
      if (n !== 1 && n !== 4 && n !== 5) return [l, 1];
      flat[at++] = n;
      for (let f = 0; f < n; f++) {
        const value = segment[f];
        if (!Number.isInteger(value) || value < 0 || value > 0xFFFFFFFF) return [l, 2];
        flat[at++] = value;
      }
    }
  }
  return flat;
}

// Appends the values after the first argument to the first, an array, and
// gives it back; for null, an array of them. The add-on fills the result's
// arrays a run of values a call, which Node-API would set one element a call.
function append(array, ...values) {
  if (array === null) return values;
  for (let i = 0; i < values.length; i++) array.push(values[i]);
  return array;
}

// Asks the loader about a source as remapping asks it: with a new context,
// which the loader may change, read back right after the call; gives
// [what the loader returned, ctx.source, ctx.content, ctx.ignore].
function ask(loader, importer, depth, source) {
  const ctx = { importer, depth, source, content: undefined, ignore: undefined };
  const map = loader(ctx.source, ctx);
  const { source: path, content, ignore } = ctx;
  return [map, path, content, ignore];
}

// The result's fields, [file, mappings, names, ignoreList, sources,
// sourcesContent?], from one call: after file and mappings, each list as its
// length then its values, or as -1 then the list made already (the add-on
// makes a long one with append).
function fields(file, mappings, ...lists) {
  const made = [file, mappings];
  for (let at = 0; at < lists.length;) {
    const length = lists[at++];
    if (length < 0) {
      made.push(lists[at++]);
    } else {
      made.push(lists.slice(at, at + length));
      at += length;
    }
  }
  return made;
}

// The functions that the add-on calls, in this order (RemapHelpers in
// src/addon/merge_options.h).
const HELPERS = [flatten, append, ask, fields];

// remapping(input, loader, options) on the add-on whose class is `NativeSourceMap`.
function bindRemapping(NativeSourceMap) {
  // `input` one map or an array of them, the most recent transformation's
  // first, each a JSON text or an object (its mappings encoded or decoded);
  // `loader(file, ctx)` gives the map of a source or nothing; `options` is
  // excludeContent as a boolean, or { excludeContent, decodedMappings },
  // read once the maps are traced, as remapping reads them.
  return function remapping(input, loader, options) {
    const opts = typeof options === 'object' ? options : { excludeContent: !!options, decodedMappings: false };
    const maps = Array.isArray(input) ? input : [input];
    // Read after the trace, in remapping's order, as the bits the add-on
    // takes (RemapResultOptions in src/addon/merge_options.h).
    const flags = () => (opts.decodedMappings ? 1 : 0) | (opts.excludeContent ? 2 : 0);
    return new SourceMap(NativeSourceMap.mergeMaps(maps, { remapping: { loader, options: flags, helpers: HELPERS } }));
  };
}

module.exports = { bindRemapping };
