'use strict';
// Run under a data-size limit well below 256 MB: asks for a map whose line table
// alone needs more (16,777,216 lines), then for a small one, with mergeMaps and
// then with mergeMapsAsync. Prints the errors of the first merges and the
// documents of the second.
const { SourceMap } = require('../../..');
const { twoSourcesMap } = require('./maps');

const huge = [JSON.stringify({ mappings: 'A', lineOffset: 16777215 })];
const shown = (error) => ({ code: error.code, message: error.message });

(async () => {
  const result = {};
  try {
    SourceMap.mergeMaps(huge);
    result.error = null;
  } catch (error) {
    result.error = shown(error);
  }
  result.afterwards = SourceMap.mergeMaps([twoSourcesMap]).toString();
  result.asyncError = await SourceMap.mergeMapsAsync(huge).then(() => null, shown);
  result.asyncAfterwards = (await SourceMap.mergeMapsAsync([twoSourcesMap])).toString();
  process.stdout.write(JSON.stringify(result));
})();
