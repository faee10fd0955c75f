'use strict';
// The version of an installed package, for the report's header.
const fs = require('node:fs');
const path = require('node:path');

function packageVersion(name) {
  const file = path.join(path.resolve(__dirname, '..', '..'), 'node_modules', name, 'package.json');
  return JSON.parse(fs.readFileSync(file, 'utf8')).version;
}

module.exports = { packageVersion };
