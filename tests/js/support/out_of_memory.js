'use strict';
// Run under a data-size limit well below 256 MB: asks for a map whose line table
// alone needs more (16,777,216 lines), then for a small one. Prints the error
// of the first merge and the document of the second.
const { SourceMap } = require('../../..');
const { twoSourcesMap } = require('./maps');

const result = {};
try {
  SourceMap.mergeMaps([JSON.stringify({ mappings: 'A', lineOffset: 16777215 })]);
  result.error = null;
} catch (error) {
  result.error = { code: error.code, message: error.message };
}
result.afterwards = SourceMap.mergeMaps([twoSourcesMap]).toString();
process.stdout.write(JSON.stringify(result));
