'use strict';
// The add-on's rule for source paths: the form in which a merge stores a
// source path, and offers a loaded map's source to `load`. The add-on
// exports the rule beside SourceMap, under a registered symbol, for this
// package's own use.
const RULE = Symbol.for('vornik-sourcemap.storedSourcePath');

let rule = null;

// `path` as the merged document stores it. With `importer` (the stored path
// of the source whose map names `path`), as mergeMaps offers it to `load`:
// resolved against the importer's folder first. `keepPaths` is mergeMaps's
// option; `sourceRoot` the root of the map that names `path`, joined to it
// first as mergeMaps's option sourceRoot joins it (null: none).
function storedSourcePath(path, { importer = null, keepPaths = false, sourceRoot = null } = {}) {
  if (rule === null) {
    rule = require('../..')[RULE];
    if (typeof rule !== 'function') throw new Error('the add-on has no source path rule: it is older than this package; rebuild it');
  }
  return rule(path, { importer, keepPaths, sourceRoot });
}

module.exports = { storedSourcePath };
