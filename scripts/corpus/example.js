'use strict';
// Rebuilds the committed example chain in examples/ from examples/cart.ts:
// tsc, then Babel, then terser, each map beside its output.
const path = require('node:path');
const { ROOT } = require('./sources');
const { runFileChain } = require('../../tests/tools/corpus/chain');
const step = require('../../tests/tools/corpus/steps');

async function main() {
  const made = await runFileChain({
    dir: path.join(ROOT, 'examples'),
    start: 'cart.ts',
    stem: 'cart',
    steps: [
      step.typescript({ target: 'es2020', sourcesContent: true }),
      step.babelEnv({ targets: { chrome: '49' } }),
      step.terserMinify(),
    ],
  });
  console.log(`examples: ${made.maps.join(' ')} (last step first), output ${made.output}`);
}

main().catch((err) => {
  console.error(`example: ${err.stack || err}`);
  process.exit(1);
});
