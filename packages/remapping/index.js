'use strict';
// The drop-in itself is vornik-sourcemap/remapping; this package only makes
// it the main export, which is what require('@jridgewell/remapping') and
// require('@ampproject/remapping') give once an override points them here.
module.exports = require('vornik-sourcemap/remapping');
