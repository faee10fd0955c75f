'use strict';
// The package entry: exactly what the native add-on exports. node-gyp-build
// loads a build from source (build/Release/) when there is one, else the
// prebuilt binary for this platform (prebuilds/<platform>-<arch>/).
const loadAddon = require('node-gyp-build');

function load() {
  try {
    return loadAddon(__dirname);
  } catch (error) {
    if (!String(error.message).startsWith('No native build was found')) throw error;
    const libc = process.platform === 'linux' && !process.report?.getReport().header.glibcVersionRuntime ? '-musl' : '';
    throw new Error(`vornik-sourcemap has no prebuilt binary for ${process.platform}-${process.arch}${libc}; `
      + 'build it from source: see "Build from source" in node_modules/vornik-sourcemap/README.md');
  }
}

module.exports = load();
