'use strict';
// This package with its checks for likely mistakes made on every merge.
const path = require('node:path');

module.exports = {
  name: 'ours-warned',
  about: 'SourceMap.mergeMaps(texts, { onWarning }).toString()',
  prepare(chains) {
    const { SourceMap } = require(path.resolve(__dirname, '..', '..'));
    const options = { onWarning() {} };
    return (i) => SourceMap.mergeMaps(chains[i], options).toString();
  },
};
