'use strict';
// Why the cases that bundle with esbuild and rollup cannot run on this
// platform, or false: their npm packages are installed with the host's
// native binaries only (Windows under Wine and emulated arm64 have none).
const NO_BUNDLERS = (() => {
  try {
    require.resolve(`@esbuild/${process.platform}-${process.arch}/package.json`);
    return false;
  } catch {
    return `esbuild and rollup are installed with the host's native binaries only, which ${process.platform}-${process.arch} cannot run`;
  }
})();

module.exports = { NO_BUNDLERS };
