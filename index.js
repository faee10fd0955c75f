'use strict';
// The package entry: exactly what the native add-on exports.
module.exports = require('./build/vornik_sourcemap.node');
