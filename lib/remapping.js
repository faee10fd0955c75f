'use strict';
// vornik-sourcemap/remapping: a drop-in for @jridgewell/remapping 2.3 (and
// its older name @ampproject/remapping). The same call gives the same result,
// field for field and segment for segment, with the loader asked about the
// same sources in the same order; the maps are read, traced and encoded
// natively (src/addon/remap_call.cc, src/merge/remap_maps.cc).
const { SourceMap } = require('..');
const { bindRemapping } = require('./remapping_call');

module.exports = bindRemapping(SourceMap);
