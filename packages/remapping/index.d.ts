// The types of vornik-sourcemap/remapping, as the main export.
import remapping = require('vornik-sourcemap/remapping');

export = remapping;
