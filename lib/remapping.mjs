// vornik-sourcemap/remapping for ES modules: the same function as require() gives.
import { createRequire } from 'node:module';

const remapping = createRequire(import.meta.url)('./remapping.js');

export default remapping;
