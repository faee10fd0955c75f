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
    const flags = () => [opts.decodedMappings, opts.excludeContent];
    return new SourceMap(NativeSourceMap.mergeMaps(maps, { remapping: { loader, options: flags } }));
  };
}

module.exports = { bindRemapping };
