'use strict';
// This package with the options a debugger wants: the later maps' names kept,
// the unreferenced sources and names left out.
const path = require('node:path');

module.exports = {
  name: 'ours-debugger',
  about: 'SourceMap.mergeMaps(texts, { keepNames: true, dropUnreferenced: true }).toString()',
  prepare(chains) {
    const { SourceMap } = require(path.resolve(__dirname, '..', '..'));
    const options = { keepNames: true, dropUnreferenced: true };
    return (i) => SourceMap.mergeMaps(chains[i], options).toString();
  },
};
